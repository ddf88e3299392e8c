// An image format plugin as someone could place it beside the program: opening it is enough for
// its code to run, which it shows by writing the file IR_PLANTED_MARKER names.

#include <QImageIOPlugin>
#include <cstdlib>
#include <fstream>

namespace {

const bool kMarked = [] {
    if (const char* marker = std::getenv("IR_PLANTED_MARKER")) std::ofstream(marker) << "ran\n";
    return true;
}();

} // namespace

class PlantedImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "PlantedImagePlugin.json")
  public:
    Capabilities capabilities(QIODevice*, const QByteArray&) const override { return {}; }
    QImageIOHandler* create(QIODevice*, const QByteArray&) const override { return nullptr; }
};

#include "PlantedImagePlugin.moc"
