/*
 * Turns a JSON label template into a LabelTemplate, refusing anything it does not fully
 * understand. ReadTemplateFile reads a regular file under the byte cap and passes the bytes to
 * ReadTemplate. ReadTemplate parses the JSON and hands the root object to readSheet. The helpers
 * below throw Refused with a place such as "page 2, label 3, item 1", and ReadTemplate returns its
 * message as the error. After parsing, TemplateFault checks the ranges, so any sheet returned
 * keeps every limit.
 */
#include "printmodule/TemplateReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ir::print {

namespace {

// Only this exception is caught in ReadTemplate, where its message becomes the read error.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void onlyKeys(const QJsonObject& o, std::initializer_list<const char*> keys, const std::string& where) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (const char* k : keys)
            known = known || it.key() == QLatin1String(k);
        // Any key outside the list is refused, so a misspelt key fails rather than being ignored.
        if (!known) throw Refused(where + ": unknown key \"" + it.key().toStdString() + "\"");
    }
}

QJsonObject object(const QJsonValue& v, const std::string& where) {
    if (!v.isObject()) throw Refused(where + ": not an object");
    return v.toObject();
}

QJsonArray array(const QJsonObject& o, const char* key, const std::string& where) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray()) throw Refused(where + ": \"" + key + "\" is not a list");
    return v.toArray();
}

double number(const QJsonObject& o, const char* key, const std::string& where,
              std::optional<double> fallback = {}) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A fallback applies only when the key is absent; a value of the wrong type, null included, is
    // refused.
    if (v.isUndefined() && fallback) return *fallback;
    // QJsonValue holds every JSON number as a double, so whole numbers pass too.
    if (!v.isDouble()) throw Refused(where + ": \"" + key + "\" is not a number");
    return v.toDouble();
}

std::string text(const QJsonObject& o, const char* key, const std::string& where,
                 const std::string& fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isString()) throw Refused(where + ": \"" + key + "\" is not a text");
    return v.toString().toStdString();
}

bool flag(const QJsonObject& o, const char* key, const std::string& where, bool fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isBool()) throw Refused(where + ": \"" + key + "\" is not true or false");
    return v.toBool();
}

LabelItem readItem(const QJsonValue& value, const std::string& where) {
    const QJsonObject o = object(value, where);
    onlyKeys(o, {"field", "text", "x", "y", "width", "height", "font", "size", "bold", "align"}, where);
    LabelItem item;
    item.field = text(o, "field", where, "");
    item.text = text(o, "text", where, "");
    // At most one of field and text is allowed here; TemplateFault then refuses an item with
    // neither.
    if (!item.field.empty() && !item.text.empty()) throw Refused(where + ": both a field and a text");
    // Positions and sizes have no default and must be given; font, size, bold and align fall back
    // to LabelItem's values.
    item.x = number(o, "x", where);
    item.y = number(o, "y", where);
    item.width = number(o, "width", where);
    item.height = number(o, "height", where);
    item.font = text(o, "font", where, item.font);
    item.size = number(o, "size", where, item.size);
    item.bold = flag(o, "bold", where, false);
    const std::string align = text(o, "align", where, "left");
    if (align == "left")
        item.align = TextAlign::Left;
    else if (align == "center")
        item.align = TextAlign::Center;
    else if (align == "right")
        item.align = TextAlign::Right;
    else
        throw Refused(where + ": align is not left, center or right");
    return item;
}

LabelTemplate readSheet(const QJsonObject& root) {
    onlyKeys(root, {"format", "version", "sheet", "pages"}, "template");
    if (root.value(QLatin1String("format")).toString() != QLatin1String("irremote-labels"))
        throw Refused("not a label template (format is not \"irremote-labels\")");
    // toInt(-1) gives -1 for anything but a whole number, and isDouble rules out other types, so
    // only 1 (or 1.0) passes.
    if (root.value(QLatin1String("version")).toInt(-1) != 1 ||
        !root.value(QLatin1String("version")).isDouble())
        throw Refused("template version is not 1");
    LabelTemplate sheet;
    const QJsonObject size = object(root.value(QLatin1String("sheet")), "sheet");
    onlyKeys(size, {"width", "height"}, "sheet");
    sheet.sheetWidth = number(size, "width", "sheet");
    sheet.sheetHeight = number(size, "height", "sheet");
    const QJsonArray pages = array(root, "pages", "template");
    // Counts are checked before the entries are read, so an oversized list is refused before its
    // labels are built.
    if (pages.size() > static_cast<qsizetype>(kMaxPages)) throw Refused("more than 50 pages");
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const std::string pageAt = "page " + std::to_string(p + 1);
        const QJsonObject pageObject = object(pages[p], pageAt);
        onlyKeys(pageObject, {"labels"}, pageAt);
        LabelPage page;
        const QJsonArray labels = array(pageObject, "labels", pageAt);
        if (labels.size() > static_cast<qsizetype>(kMaxLabelsPerPage))
            throw Refused(pageAt + ": too many labels");
        for (qsizetype l = 0; l < labels.size(); ++l) {
            const std::string labelAt = pageAt + ", label " + std::to_string(l + 1);
            const QJsonObject o = object(labels[l], labelAt);
            onlyKeys(o, {"x", "y", "width", "height", "frame", "items"}, labelAt);
            Label label;
            label.x = number(o, "x", labelAt);
            label.y = number(o, "y", labelAt);
            label.width = number(o, "width", labelAt);
            label.height = number(o, "height", labelAt);
            // A missing frame defaults to true, as in Label.
            label.frame = flag(o, "frame", labelAt, true);
            const QJsonArray items = array(o, "items", labelAt);
            if (items.size() > static_cast<qsizetype>(kMaxItemsPerLabel))
                throw Refused(labelAt + ": too many items");
            for (qsizetype i = 0; i < items.size(); ++i)
                label.items.push_back(readItem(items[i], labelAt + ", item " + std::to_string(i + 1)));
            page.labels.push_back(std::move(label));
        }
        sheet.pages.push_back(std::move(page));
    }
    return sheet;
}

} // namespace

TemplateReadResult ReadTemplate(const QByteArray& json) {
    // Tested before parsing, so oversized input is never handed to the JSON parser.
    if (json.size() > kMaxTemplateBytes) return {std::nullopt, "template larger than 1 MiB"};
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, "not JSON at byte " + std::to_string(parseError.offset) + ": " +
                                  parseError.errorString().toStdString()};
    if (!doc.isObject()) return {std::nullopt, "not a label template (no JSON object)"};
    try {
        LabelTemplate sheet = readSheet(doc.object());
        // Ranges, the minimum sizes and an empty page list are checked only here, after the
        // structure has been read.
        if (std::string fault = TemplateFault(sheet); !fault.empty()) return {std::nullopt, fault};
        return {std::move(sheet), {}};
    } catch (const Refused& e) {
        return {std::nullopt, e.what()};
    }
}

TemplateReadResult ReadTemplateFile(const QString& path) {
    // Regular files only, opened without waiting: a FIFO or a device named as the template is
    // refused, not read.
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor out of any child process started while it is open.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {std::nullopt, "cannot open " + path.toStdString()};
    struct stat st {};
    // fstat tests the descriptor already opened, so the file checked is the file read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {std::nullopt, "not a regular file: " + path.toStdString()};
    }
    // A file already over the cap is refused without reading; the loop below checks again.
    if (st.st_size > kMaxTemplateBytes) {
        ::close(fd);
        return {std::nullopt, "template larger than 1 MiB"};
    }
    // The size may change while the file is read: the cap holds whatever it becomes.
    QByteArray bytes;
    char buffer[16384];
    // Every way out of this loop closes the descriptor before returning.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return {std::nullopt, "cannot read " + path.toStdString()};
        }
        // A zero-byte read marks the end of the file.
        if (n == 0) break;
        bytes.append(buffer, n);
        // Tested after each append, so at most the cap plus one 16 KiB buffer is held before
        // refusal.
        if (bytes.size() > kMaxTemplateBytes) {
            ::close(fd);
            return {std::nullopt, "template larger than 1 MiB"};
        }
    }
    ::close(fd);
    // ReadTemplate repeats the byte cap, then parses and checks the template.
    return ReadTemplate(bytes);
}

} // namespace ir::print
