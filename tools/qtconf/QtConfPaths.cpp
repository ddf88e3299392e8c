// Writes the qt.conf that the program carries inside (":/qt/etc/qt.conf"): the folders of the
// Qt it is linked with, as that Qt reports them with no qt.conf read. Qt takes a built-in qt.conf
// before one beside the program, so a file placed in the program folder cannot move the plugin
// folder elsewhere.
// Usage: irqtconf OUTPUT

#include <QLibraryInfo>
#include <QString>
#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    struct Entry {
        const char* key;
        QLibraryInfo::LibraryPath path;
    };
    const Entry entries[] = {
        {"Prefix", QLibraryInfo::PrefixPath},
        {"Documentation", QLibraryInfo::DocumentationPath},
        {"Headers", QLibraryInfo::HeadersPath},
        {"Libraries", QLibraryInfo::LibrariesPath},
        {"LibraryExecutables", QLibraryInfo::LibraryExecutablesPath},
        {"Binaries", QLibraryInfo::BinariesPath},
        {"Plugins", QLibraryInfo::PluginsPath},
        {"QmlImports", QLibraryInfo::QmlImportsPath},
        {"ArchData", QLibraryInfo::ArchDataPath},
        {"Data", QLibraryInfo::DataPath},
        {"Translations", QLibraryInfo::TranslationsPath},
        {"Examples", QLibraryInfo::ExamplesPath},
        {"Tests", QLibraryInfo::TestsPath},
    };
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "[Paths]\n";
    for (const Entry& e : entries)
        out << e.key << '=' << QLibraryInfo::path(e.path).toStdString() << '\n';
    out.close();
    return out ? 0 : 1;
}
