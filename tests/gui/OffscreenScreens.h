#pragma once
// The screens the GUI tests run on under the offscreen platform, whatever screens the machine has:
// a laptop screen of 1366 x 768, where windows open, and beside it a netbook screen of 1024 x 600.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QTemporaryFile>
#include <QtGlobal>

inline constexpr QRect LaptopScreen(0, 0, 1366, 768);
inline constexpr QRect NetbookScreen(1366, 0, 1024, 600);

// Hands the offscreen platform a configuration with those screens before the application starts;
// a platform the caller chose otherwise is left as it is.
class TOffscreenScreens {
public:
    TOffscreenScreens() {
        if (qgetenv("QT_QPA_PLATFORM") != "offscreen") return;
        const auto screen = [](const char* name, const QRect& area) {
            return QJsonObject{{"name", name},
                               {"x", area.x()},
                               {"y", area.y()},
                               {"width", area.width()},
                               {"height", area.height()},
                               {"logicalDpi", 96},
                               {"logicalBaseDpi", 96},
                               {"dpr", 1.0}};
        };
        const QJsonObject configuration{
            {"screens", QJsonArray{screen("laptop", LaptopScreen), screen("netbook", NetbookScreen)}}};
        if (!File.open() || File.write(QJsonDocument(configuration).toJson()) < 0 || !File.flush()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(File.fileName()));
    }

private:
    QTemporaryFile File; // read when the application starts
};
