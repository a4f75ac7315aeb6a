/*
 * Makes the store, the screen models and the picture item known to QML as module Velkor 1.0. The
 * store is handed out as one shared instance, SstvAudio and SstvGalleryModel can be named but not
 * created from QML, and the other types can be instantiated there.
 */
#include "app/sstv/sstv_types.h"

#include "app/hffax/hf_fax_model.h"
#include "app/sstv/picture_item.h"
#include "app/sstv/sstv_audio.h"
#include "app/sstv/sstv_gallery_model.h"
#include "app/sstv/sstv_receive_model.h"
#include "app/sstv/sstv_store.h"
#include "app/sstv/sstv_tx_model.h"

#include <QQmlEngine>

namespace velkor::app {

void registerSstvTypes() {
    qmlRegisterSingletonType<SstvStore>("Velkor", 1, 0, "SstvStore", [](QQmlEngine*, QJSEngine*) -> SstvStore* {
        SstvStore* store = &SstvStore::shared();
        // C++ ownership stops the QML engine from deleting the process-wide store when it drops
        // its reference.
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        return store;
    });
    qmlRegisterUncreatableType<SstvAudio>("Velkor", 1, 0, "SstvAudio", QStringLiteral("owned by a screen"));
    qmlRegisterUncreatableType<SstvGalleryModel>("Velkor", 1, 0, "SstvGalleryModel", QStringLiteral("owned by the store"));
    qmlRegisterType<SstvReceiveModel>("Velkor", 1, 0, "SstvReceiveModel");
    qmlRegisterType<SstvTxModel>("Velkor", 1, 0, "SstvTxModel");
    qmlRegisterType<HfFaxModel>("Velkor", 1, 0, "HfFaxModel");
    qmlRegisterType<PictureItem>("Velkor", 1, 0, "SstvPicture");
}

}  // namespace velkor::app
