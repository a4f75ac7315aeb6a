#include "core/data/zone/zone_resolver.h"

#include <algorithm>
#include <cmath>

#include "core/data/zone/maidenhead_calculator.h"
#include "core/shared/text/text.h"

namespace velkor::data::zone::ZoneResolver {
namespace {

namespace text = velkor::shared::text;

// Boxes follow the published zone definitions: the WAZ zone list of CQ magazine (zones by
// country, state, province and oblast) and the ITU zone map of the Radio Regulations (mostly
// meridians and parallels, e.g. 110°W and 90°W across North America, 50°E and 75°E across
// Russia), with the split countries' provinces as the country file cty.dat gives them. Boxes
// overlap: a country's box refines the region around it, which is why the smallest box that
// holds a point decides. Edges are approximations of the real borders, good for cities and
// most of the land; points on no box (mostly open sea) get the longitude estimate.
// minLat, maxLat, minLon, maxLon, CQ, ITU
constexpr ZoneRegion REGIONS[] = {
    // ---- North America ----
    {51, 72, -170, -141, 1, 1},             // Alaska
    {50, 56, -180, -160, 1, 1},             // Aleutians
    {50, 56, 172, 180, 1, 1},               // Aleutians west of the antimeridian
    {54.5, 60.5, -141, -130, 1, 2},         // Alaska panhandle
    {60, 70, -141, -124, 1, 2},             // Yukon
    {60, 70, -124, -102, 1, 3},             // Northwest Territories
    {60, 84, -102, -60, 2, 4},              // Nunavut and the eastern Arctic
    {49, 60, -139, -120, 3, 2},             // British Columbia
    {48.3, 49, -125.5, -123.2, 3, 2},       // Vancouver Island south
    {49, 51, -120, -115.5, 3, 2},           // British Columbia south-east
    {49, 60, -120, -110, 4, 2},             // Alberta
    {49, 60, -110, -90, 4, 3},              // Saskatchewan, Manitoba
    {46, 57, -90, -79.5, 4, 4},             // Ontario north
    {42, 46, -82.6, -79.5, 4, 4},           // Ontario south
    {43.6, 45.6, -79.5, -74.33, 4, 4},      // Ontario east (Toronto, Ottawa)
    {45, 50, -79.5, -57, 5, 4},             // Quebec south
    {50, 62.6, -79.5, -64, 2, 4},           // Quebec north
    {51.5, 60.5, -67, -55.6, 2, 9},         // Labrador
    {46.6, 51.7, -59.5, -52.5, 5, 9},       // Newfoundland
    {45, 48.1, -69, -63.7, 5, 9},           // New Brunswick
    {43.3, 47.1, -66.5, -59.6, 5, 9},       // Nova Scotia, Prince Edward Island
    {31.3, 49, -125, -111.05, 3, 6},        // US west: WA OR CA NV ID UT AZ
    {31.3, 42, -111.05, -110, 3, 6},        // Utah, Arizona east of 111°W
    {31.3, 41, -110, -109.05, 3, 7},        // Utah, Arizona east of 110°W
    {46, 49, -116.05, -111.05, 4, 6},       // Montana west
    {44.5, 46, -114, -111.05, 4, 6},        // Montana south-west
    {25.8, 49, -111.05, -80.52, 4, 7},      // US central, west of 90°W
    {25.8, 49, -90, -80.52, 4, 8},          // US central, east of 90°W
    {45, 47.5, -90.5, -83.5, 4, 8},         // Michigan upper peninsula
    {29.5, 36.5, -103, -93.5, 4, 7},        // Texas
    {31.75, 36.5, -106.65, -103, 4, 7},     // Texas west (El Paso)
    {27.6, 29.5, -100, -93.5, 4, 7},        // Texas south
    {26.1, 27.6, -98.3, -93.5, 4, 7},       // Texas, Rio Grande valley
    {31.78, 32.75, -109.05, -106.5, 4, 7},  // New Mexico south
    {37, 47.5, -80.52, -66.9, 5, 8},        // US north-east
    {43, 45.5, -71.1, -66.9, 5, 8},         // Maine
    {36.5, 40.64, -82.65, -80.52, 5, 8},    // West Virginia, Virginia west
    {32, 36.6, -81.7, -75.4, 5, 8},         // North and South Carolina
    {35, 35.8, -84.3, -81.7, 5, 8},         // North Carolina west
    {30.36, 35, -85.3, -80.8, 5, 8},        // Georgia
    {24.4, 30.36, -83.7, -79.9, 5, 8},      // Florida
    {29.5, 31, -87.63, -85, 5, 8},          // Florida panhandle
    {18.5, 22.5, -160.5, -154.5, 31, 61},   // Hawaii
    {59.7, 84, -73.5, -11, 40, 5},          // Greenland
    {75.5, 79.5, -73.5, -60, 40, 5},        // Greenland north-west (Thule)
    {63.2, 66.6, -24.6, -13.4, 40, 17},     // Iceland
    {32.2, 32.45, -64.95, -64.6, 5, 11},    // Bermuda
    {14.5, 22, -106, -86.7, 6, 10},         // Mexico south
    {22, 26.1, -112.5, -97.1, 6, 10},       // Mexico centre
    {26.1, 32.6, -117.2, -99.5, 6, 10},     // Mexico north
    {13.7, 17.8, -92.3, -88.2, 7, 11},      // Guatemala
    {15.9, 18.5, -89.2, -87.5, 7, 11},      // Belize
    {15, 16.1, -89.4, -83.1, 7, 11},        // Honduras north coast
    {7, 15, -92.3, -77.2, 7, 11},           // Central America
    {17, 27.3, -85, -59.4, 8, 11},          // West Indies
    {11.9, 17, -63.2, -59.4, 8, 11},        // Lesser Antilles
    {12, 12.7, -70.1, -68.1, 9, 11},        // Aruba, Curacao, Bonaire
    {10, 11.4, -62, -60.4, 9, 11},          // Trinidad and Tobago
    // ---- South America ----
    {-1, 12.5, -79.1, -66.85, 9, 12},      // Colombia
    {0.6, 12.3, -73.4, -59.8, 9, 12},      // Venezuela
    {1.2, 8.6, -61.4, -51.6, 9, 12},       // Guyana, Suriname, French Guiana
    {-5, 0.9, -81.1, -75.2, 10, 12},       // Ecuador
    {-1.5, 0.7, -92.1, -89.2, 10, 12},     // Galapagos Islands
    {-18.4, -0.03, -81.4, -68.6, 10, 12},  // Peru
    {-22.9, -9.7, -69.7, -57.4, 10, 12},   // Bolivia
    {-33.8, 5.3, -74, -34.7, 11, 13},      // Brazil
    {-11, 5.3, -74, -58, 11, 12},          // Brazil, Amazonas and the west
    {-34, -19, -54, -39, 11, 15},          // Brazil south-east
    {-27.6, -19.3, -62.7, -54.2, 11, 14},  // Paraguay
    {-35, -30.08, -58.5, -53.1, 13, 14},   // Uruguay
    {-55.1, -21.8, -73.6, -53.6, 13, 14},  // Argentina
    {-56, -40, -71.8, -62, 13, 16},        // Argentina, Patagonia
    {-40, -17.5, -75.8, -69.4, 12, 14},    // Chile
    {-52, -40, -76, -71.8, 12, 16},        // Chile, Patagonia
    {-56, -52, -76, -68.6, 12, 16},        // Chile, Magallanes
    {-52.5, -51, -61.5, -57.6, 13, 16},    // Falkland Islands
    // ---- Europe ----
    {49.8, 61, -11, 2, 14, 27},          // British Isles
    {42.3, 53.6, -5.2, 6, 14, 27},       // France, Benelux
    {51.8, 53.6, 6, 7.2, 14, 27},        // Netherlands east
    {49.4, 50.2, 5.7, 6.55, 14, 27},     // Luxembourg
    {47, 49.1, 6, 7.8, 14, 27},          // France, Alsace and Lorraine
    {44, 46.4, 6, 7, 14, 27},            // France, Alps
    {42.3, 44, 3, 7.6, 14, 27},          // France, Riviera; Monaco
    {42.4, 42.66, 1.4, 1.79, 14, 27},    // Andorra
    {36, 42.8, -9.6, -1.6, 14, 37},      // Spain, Portugal
    {37.4, 42.8, -1.6, 4.4, 14, 37},     // Spain east, Balearic Islands
    {42.8, 43.8, -9.6, -1.75, 14, 37},   // Spain, north coast
    {47.2, 55.1, 6, 14.3, 14, 28},       // Germany
    {45.8, 47.8, 5.95, 10.5, 14, 28},    // Switzerland
    {46.12, 46.37, 5.95, 6.32, 14, 28},  // Geneva
    {54.85, 57.8, 8, 15.2, 14, 18},      // Denmark
    {57.9, 65, 4.5, 14.6, 14, 18},       // Norway south
    {65, 71.3, 10, 31.2, 14, 18},        // Norway north
    {55.3, 69.1, 11, 24.2, 14, 18},      // Sweden
    {59.7, 61.5, 20.5, 28, 15, 18},      // Finland south
    {59.8, 60.5, 19.3, 21.1, 15, 18},    // Aland Islands
    {61.5, 70.1, 20.5, 31.6, 15, 18},    // Finland north
    {61.3, 62.5, -7.8, -6.2, 14, 18},    // Faroe Islands
    {74, 81, 10, 35, 40, 18},            // Svalbard
    {46.7, 47.55, 9.53, 13, 15, 28},     // Austria, Tyrol and Vorarlberg
    {46.35, 49.05, 13, 17.2, 15, 28},    // Austria
    {48.55, 50.45, 12.1, 14.2, 15, 28},  // Czech Republic west
    {48.55, 51.05, 14.2, 18.9, 15, 28},  // Czech Republic east
    {45.7, 54.9, 14.3, 23, 15, 28},      // Poland, Slovakia, Hungary
    {50.5, 54.4, 23, 24.15, 15, 28},     // Poland east
    {38, 47.1, 6.6, 18.6, 15, 28},       // Italy, Corsica, Sardinia
    {36.6, 38.35, 12.3, 15.7, 15, 28},   // Sicily
    {35.7, 36.1, 14.1, 14.6, 15, 28},    // Malta
    {40.85, 46.9, 13.4, 23, 15, 28},     // Slovenia to North Macedonia
    {39.6, 42.7, 19.2, 21.05, 15, 28},   // Albania
    {54.3, 55.3, 19.6, 22.9, 15, 29},    // Kaliningrad
    {53.9, 59.7, 20.9, 28.2, 15, 29},    // Estonia, Latvia, Lithuania
    {45.2, 46.4, 20.7, 22, 20, 28},      // Romania west
    {46.4, 47.9, 21.8, 22.9, 20, 28},    // Romania north-west
    {43.6, 47.9, 22, 29.8, 20, 28},      // Romania
    {41.2, 44.2, 22.35, 28.6, 20, 28},   // Bulgaria
    {34.8, 41.75, 19.3, 26.65, 20, 28},  // Greece
    {40, 42.1, 26, 29.95, 20, 39},       // Turkey in Europe
    {35.8, 42.1, 26.65, 44.8, 20, 39},   // Turkey in Asia
    {34.5, 35.75, 32.2, 34.65, 20, 39},  // Cyprus
    {45.45, 48.5, 27.6, 30.2, 16, 29},   // Moldova
    {44.3, 60, 22.1, 50, 16, 29},        // Belarus, Ukraine, European Russia
    {60, 70, 28, 50, 16, 19},            // Russia: Karelia, Murmansk, Arkhangelsk
    {51.3, 59, 50, 59.5, 16, 30},        // Russia: Volga, Bashkortostan, Orenburg
    {56.6, 61.6, 54.5, 59.5, 17, 30},    // Russia: Perm
    {59.5, 73.5, 50, 85, 17, 20},        // Russia: Komi, Yamal, Khanty-Mansi
    {41, 43.6, 40, 46.75, 21, 29},       // Georgia
    {38.4, 41.9, 43.4, 50.9, 21, 29},    // Armenia, Azerbaijan
    // ---- Asia ----
    {51.3, 59.5, 59.5, 75, 17, 30},        // Russia: Urals, west Siberia (Yekaterinburg, Omsk)
    {49.8, 59.8, 75, 90, 18, 31},          // Russia: Novosibirsk, Tomsk, Altai
    {49.7, 52.8, 89, 99, 23, 32},          // Russia: Tuva
    {49.8, 62, 90, 120, 18, 32},           // Russia: Krasnoyarsk, Irkutsk, Buryatia, Chita
    {59.8, 78, 85, 106, 18, 32},           // Russia: Krasnoyarsk north
    {56, 73.5, 106, 141, 19, 23},          // Russia: Yakutia
    {41.9, 73.5, 120, 180, 19, 33},        // Russia: Far East
    {49.5, 57, 120, 134, 19, 33},          // Russia: Amur
    {42.2, 45, 131.3, 139, 19, 34},        // Russia: Primorye (Vladivostok)
    {45, 48.5, 133, 139, 19, 34},          // Russia: Primorye north, Khabarovsk
    {48.5, 60, 134, 145, 19, 34},          // Russia: Khabarovsk krai
    {45.8, 54.5, 141.5, 145, 19, 34},      // Russia: Sakhalin
    {58.5, 66, 145, 160, 19, 24},          // Russia: Magadan
    {50.8, 62, 155.5, 164.5, 19, 35},      // Russia: Kamchatka
    {62, 72, 160, 180, 19, 25},            // Russia: Chukotka
    {64, 68.5, -180, -169, 19, 25},        // Russia: Chukotka east of the antimeridian
    {40.6, 51.3, 49, 61, 17, 30},          // Kazakhstan west
    {40.6, 54.2, 61, 75, 17, 30},          // Kazakhstan north and centre
    {40.6, 53, 75, 79, 17, 31},            // Kazakhstan east (Almaty), Kyrgyzstan east
    {40.6, 51, 79, 87.3, 17, 31},          // Kazakhstan east
    {35.1, 45.6, 52.4, 75, 17, 30},        // Turkmenistan, Uzbekistan, Tajikistan, Kyrgyzstan
    {41.6, 50.3, 87.7, 119.9, 23, 32},     // Mongolia
    {41.6, 50.3, 110, 119.9, 23, 33},      // Mongolia east
    {18, 53.6, 97.3, 135, 24, 44},         // China
    {38.5, 53.6, 119.5, 135.1, 24, 33},    // China north-east
    {31.7, 42.8, 89.4, 111, 23, 43},       // China: Shaanxi, Gansu, Ningxia, Qinghai
    {35.5, 49.2, 73.5, 96.4, 23, 42},      // China: Xinjiang
    {27.5, 35.5, 78.5, 97.3, 23, 42},      // China: Tibet
    {33, 43, 124.5, 129.6, 25, 44},        // Korea
    {30.9, 45.6, 128.5, 146, 25, 45},      // Japan
    {24, 28.5, 122.9, 131.4, 25, 45},      // Japan: Okinawa
    {4.6, 21.2, 116.9, 126.7, 27, 50},     // Philippines
    {8.4, 21.6, 102.1, 109.5, 26, 49},     // Vietnam
    {21.6, 23.4, 102.1, 106.8, 26, 49},    // Vietnam north
    {13.9, 22.5, 100.1, 107.7, 26, 49},    // Laos
    {9.8, 24, 92.2, 101.2, 26, 49},        // Myanmar
    {24, 28.5, 94, 98.7, 26, 49},          // Myanmar north
    {5.6, 20.5, 97.3, 105.7, 26, 49},      // Thailand, Cambodia
    {1.2, 6.8, 99.6, 104.6, 28, 54},       // West Malaysia, Singapore
    {-11, 6, 95, 120, 28, 54},             // Indonesia west, Borneo
    {-11, 2.5, 120, 141, 28, 51},          // Indonesia east
    {-9.55, -8.1, 124, 127.35, 28, 54},    // Timor-Leste
    {-10.6, -10.4, 105.5, 105.8, 29, 54},  // Christmas Island
    {-12.3, -11.8, 96.8, 96.95, 29, 54},   // Cocos (Keeling) Islands
    {-0.8, 7.2, 72.6, 73.8, 22, 41},       // Maldives
    {6.5, 35.5, 68.1, 97.4, 22, 41},       // India
    {21.9, 25.7, 92.2, 94, 22, 41},        // India: Mizoram, Manipur
    {26.6, 29.5, 91.5, 97.4, 22, 41},      // India: Arunachal Pradesh
    {20.6, 25.2, 88.7, 92.7, 22, 41},      // Bangladesh
    {28, 30.45, 80.05, 83.5, 22, 42},      // Nepal west
    {26.9, 28.4, 83.5, 86, 22, 42},        // Nepal centre (Kathmandu)
    {26.4, 28, 86, 88.2, 22, 42},          // Nepal east
    {26.7, 28.35, 88.75, 92.12, 22, 41},   // Bhutan
    {23.6, 28.2, 60.8, 71.1, 21, 41},      // Pakistan south
    {28.2, 30.5, 60.8, 74.6, 21, 41},      // Pakistan, Balochistan and Punjab
    {30.5, 32.5, 69.3, 74.6, 21, 41},      // Pakistan, Punjab north
    {32.5, 37.1, 70.5, 74.5, 21, 41},      // Pakistan north
    {35, 37.1, 74.5, 77.8, 21, 41},        // Pakistan, Gilgit-Baltistan
    {29.3, 38.5, 60.5, 74.9, 21, 40},      // Afghanistan
    {30, 39.8, 44, 53, 21, 40},            // Iran north-west
    {30, 37.7, 53, 63.4, 21, 40},          // Iran north-east
    {27, 30, 50, 63.4, 21, 40},            // Iran south
    {25, 27, 57, 63.4, 21, 40},            // Iran south-east
    {29, 37.4, 41, 45.5, 21, 39},          // Iraq
    {29, 31.5, 45.5, 48.6, 21, 39},        // Iraq south-east (Basra)
    {29.2, 37.3, 34.2, 42.4, 20, 39},      // Syria, Lebanon, Israel, Jordan
    {12, 32.2, 34.5, 59.9, 21, 39},        // Arabian peninsula
    // ---- Africa ----
    {19, 37.6, -13.2, 11.7, 33, 37},       // Morocco, Algeria, Tunisia
    {20.7, 27.7, -17.2, -8.7, 33, 46},     // Western Sahara
    {27.5, 29.5, -18.3, -13.3, 33, 36},    // Canary Islands
    {32.3, 33.2, -17.4, -16.2, 33, 36},    // Madeira
    {36.8, 39.8, -31.4, -24.9, 14, 36},    // Azores
    {19.5, 33.2, 11.7, 25.2, 34, 38},      // Libya
    {22, 31.7, 24.7, 35, 34, 38},          // Egypt
    {8.7, 22.2, 21.8, 36.5, 34, 48},       // Sudan
    {16, 22.2, 36.5, 38.6, 34, 48},        // Sudan, Red Sea coast
    {3.5, 10.2, 23.4, 35.9, 34, 48},       // South Sudan
    {12.3, 18.1, 36.4, 41, 37, 48},        // Eritrea
    {12.3, 14.5, 41, 42.8, 37, 48},        // Eritrea south coast
    {14.7, 27.3, -17.1, -4.8, 35, 46},     // Mauritania
    {4, 19, -17.6, 13.5, 35, 46},          // West Africa
    {19, 22, -5.5, 1.5, 35, 46},           // Mali north
    {19, 23.5, 5.5, 16, 35, 46},           // Niger north
    {15, 19, 13.5, 16, 35, 46},            // Niger east
    {14.7, 17.3, -25.5, -22.6, 35, 46},    // Cape Verde
    {2.2, 19.5, 13.5, 27.5, 36, 47},       // Chad, Central African Republic
    {19.5, 23.5, 15.5, 24, 36, 47},        // Chad north
    {1.6, 7, 9.3, 16.2, 36, 47},           // Cameroon south
    {7, 10.5, 12.5, 16.2, 36, 47},         // Cameroon centre
    {10.5, 13.1, 13.9, 15.7, 36, 47},      // Cameroon north
    {0.9, 2.35, 9.3, 11.35, 36, 47},       // Equatorial Guinea
    {-4, 2.3, 8.7, 14.5, 36, 52},          // Gabon
    {-18.1, 3.7, 8.7, 31.3, 36, 52},       // Congo, DR Congo, Angola
    {-4.5, -1, 28.8, 30.9, 36, 52},        // Rwanda, Burundi
    {-18.1, -12, 21.9, 33.7, 36, 53},      // Zambia
    {-4.7, 12, 29.6, 51.5, 37, 48},        // Kenya, Uganda, Ethiopia, Somalia, Djibouti
    {12, 14.9, 36.3, 42.4, 37, 48},        // Ethiopia north
    {-11.8, -4.6, 29.3, 40.5, 37, 53},     // Tanzania
    {-4.6, -1, 29.3, 34, 37, 53},          // Tanzania, Lake Victoria
    {-4.6, -2.4, 34, 37.8, 37, 53},        // Tanzania, Arusha
    {-26.9, -21, 31.3, 36, 37, 53},        // Mozambique south
    {-21, -10.5, 32.9, 40.9, 37, 53},      // Mozambique north
    {-17.1, -9.4, 32.7, 35.9, 37, 53},     // Malawi
    {-22.4, -17.8, 27.9, 33.1, 38, 53},    // Zimbabwe
    {-19, -15.6, 25.2, 27.9, 38, 53},      // Zimbabwe west
    {-35, -17, 11.7, 33, 38, 57},          // South Africa, Namibia, Botswana, Lesotho
    {-27.35, -25.7, 30.8, 32.15, 38, 57},  // Eswatini
    {-25.7, -11.9, 43.1, 50.6, 39, 53},    // Madagascar
    {-21.5, -19.8, 55.1, 57.9, 39, 53},    // Reunion, Mauritius
    {-10.3, -3.6, 46, 56.3, 39, 53},       // Seychelles
    {-12.5, -11.3, 43.2, 44.6, 39, 53},    // Comoros
    {-0.05, 1.75, 6.4, 7.5, 36, 47},       // Sao Tome and Principe
    {3.2, 3.8, 8.4, 9, 36, 47},            // Bioko (Malabo)
    // ---- Oceania ----
    {-35.2, -13.5, 112.9, 129, 29, 58},       // Western Australia
    {-26, -10.9, 129, 138, 29, 55},           // Northern Territory
    {-29.2, -10, 138, 153.7, 30, 55},         // Queensland
    {-44, -26, 129, 154, 30, 59},             // South Australia, New South Wales, Victoria, Tasmania
    {-12, -0.8, 141, 168, 28, 51},            // Papua New Guinea, Solomon Islands
    {-47.5, -34, 166, 178.8, 32, 60},         // New Zealand
    {-21, -12, 176.8, 180, 32, 56},           // Fiji
    {-21, -12, -180, -178, 32, 56},           // Fiji east of the antimeridian
    {-23, -19.5, 163.5, 168.2, 32, 56},       // New Caledonia
    {-20.3, -13, 166.5, 170.3, 32, 56},       // Vanuatu
    {-28, -7.5, -155, -134, 32, 63},          // French Polynesia
    {-10.6, -7.5, -141, -138, 31, 63},        // Marquesas Islands
    {-22.4, -15.5, -176.3, -173.6, 32, 62},   // Tonga
    {-14.1, -13.4, -172.9, -171.3, 32, 62},   // Samoa
    {-14.4, -14.15, -170.9, -169.4, 32, 62},  // American Samoa
    {-19.2, -18.9, -170, -169.7, 32, 62},     // Niue
    {-22, -18.8, -160, -157.3, 32, 63},       // Cook Islands south
    {-44.4, -43.6, -177, -176.1, 32, 60},     // Chatham Islands
    {-29.15, -28.95, 167.9, 168.05, 32, 60},  // Norfolk Island
    {13.2, 20.6, 144.6, 146.1, 27, 64},       // Guam, Mariana Islands
    {2.8, 8.2, 131.1, 134.8, 27, 64},         // Palau
    {5, 10, 137.5, 163.1, 27, 65},            // Micronesia
    {4.5, 15, 165.2, 172.2, 31, 65},          // Marshall Islands
    {-0.6, -0.45, 166.85, 167, 31, 65},       // Nauru
    {-10.8, -5.6, 176, 180, 31, 65},          // Tuvalu
};

// Upper edges belong to a box, lower edges do not, except the south pole and the −180
// meridian, which no box could otherwise reach.
bool contains(const ZoneRegion& r, double lat, double lon) {
  const bool latOk = (r.minLat <= -90 ? lat >= r.minLat : lat > r.minLat) && lat <= r.maxLat;
  const bool lonOk = (r.minLon <= -180 ? lon >= r.minLon : lon > r.minLon) && lon <= r.maxLon;
  return latOk && lonOk;
}

double areaOf(const ZoneRegion& r) { return (r.maxLat - r.minLat) * (r.maxLon - r.minLon); }

}  // namespace

std::string toString(const ZoneRegion& r) {
  return "ZoneRegion(minLat=" + text::formatDouble(r.minLat) + ", maxLat=" + text::formatDouble(r.maxLat) +
         ", minLon=" + text::formatDouble(r.minLon) + ", maxLon=" + text::formatDouble(r.maxLon) +
         ", cqZone=" + std::to_string(r.cqZone) + ", ituZone=" + std::to_string(r.ituZone) + ")";
}

std::span<const ZoneRegion> regions() { return REGIONS; }

ZoneInfo resolve(double latitude, double longitude) {
  // Runs first so that an invalid position fails with the locator's message.
  std::string locator = MaidenheadCalculator::calculate(latitude, longitude);

  const ZoneRegion* best = nullptr;
  for (const auto& r : REGIONS) {
    if (contains(r, latitude, longitude) && (best == nullptr || areaOf(r) < areaOf(*best))) {
      best = &r;
    }
  }
  if (best != nullptr) return ZoneInfo{best->cqZone, best->ituZone, std::move(locator)};

  const double s = longitude + 180.0;
  const int cq = std::clamp(text::saturatingToInt32(std::floor(s / 9.0)) + 1, 1, 40);
  const int itu = std::clamp(text::saturatingToInt32(std::floor(s * 0.25)) + 1, 1, 90);
  return ZoneInfo{cq, itu, std::move(locator)};
}

}  // namespace velkor::data::zone::ZoneResolver
