#!/usr/bin/python3
"""Converts the crude-resolution GSHHG shorelines (Debian package gmt-gshhg-low, LGPL-3+,
derived from the public-domain World Vector Shoreline and CIA WDB-II) into the map's
offline base layer app/platform/map/coastlines.bin.

Format, little-endian: b"VCL1", uint32 polyline count, then per polyline uint32 point
count followed by that many (float32 longitude, float32 latitude) pairs in degrees,
longitudes in [-180, 180]. Polylines are split where they cross the antimeridian.

Usage: tools/gen_coastlines.py [binned_GSHHS_c.nc] > app/platform/map/coastlines.bin
Needs python3-netcdf4.
"""
import struct
import sys

import netCDF4

# Levels kept: 1 land/ocean shore, 5 and 6 the Antarctic ice and grounding lines.
KEEP_LEVELS = {1, 5, 6}

path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/gmt-gshhg/binned_GSHHS_c.nc"
d = netCDF4.Dataset(path)
v = lambda k: d.variables[k][:]
bin_deg = int(v("Bin_size_in_minutes")[0]) / 60.0
bins_lon = int(v("N_bins_in_360_longitude_range")[0])
first_seg = v("Id_of_first_segment_in_a_bin")
seg_count = v("N_segments_in_a_bin")
seg_info = v("Embedded_npts_levels_exit_entry_for_a_segment")
first_pt = v("Id_of_first_point_in_a_segment")
dx = [int(x) & 0xFFFF for x in v("Relative_longitude_from_SW_corner_of_bin")]
dy = [int(y) & 0xFFFF for y in v("Relative_latitude_from_SW_corner_of_bin")]

lines = []
for b in range(len(first_seg)):
    row, col = divmod(b, bins_lon)
    west = col * bin_deg
    south = 90.0 - (row + 1) * bin_deg
    for s in range(int(first_seg[b]), int(first_seg[b]) + int(seg_count[b])):
        info = int(seg_info[s])
        n, level = info >> 9, (info >> 6) & 7
        if level not in KEEP_LEVELS:
            continue
        p = int(first_pt[s])
        current = []
        prev_lon = None
        for i in range(p, p + n):
            lon = west + dx[i] * bin_deg / 65535.0
            lat = south + dy[i] * bin_deg / 65535.0
            if lon > 180.0:
                lon -= 360.0
            if prev_lon is not None and abs(lon - prev_lon) > 180.0:
                if len(current) > 1:
                    lines.append(current)
                current = []
            current.append((lon, lat))
            prev_lon = lon
        if len(current) > 1:
            lines.append(current)

out = sys.stdout.buffer
out.write(b"VCL1")
out.write(struct.pack("<I", len(lines)))
for line in lines:
    out.write(struct.pack("<I", len(line)))
    for lon, lat in line:
        out.write(struct.pack("<ff", lon, lat))
