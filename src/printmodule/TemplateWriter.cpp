/*
 * Turns a LabelTemplate into indented JSON text and saves it to disk. WriteTemplate builds the
 * root object (format tag, version 1, sheet size), then nests pages, labels and items, with each
 * item built by itemObject. SaveTemplateFile first refuses an existing path unless
 * isReplaceableFile accepts what it resolves to. It then writes through QSaveFile, so the old file
 * stays in place until the new text is committed. QJsonObject keeps its keys sorted by name, so
 * the output order does not follow the order of the insert calls.
 */
#include "printmodule/TemplateWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <sys/stat.h>
#include <unistd.h>

namespace ir::print {

namespace {

// A field name wins over fixed text: an item with a non-empty field writes only "field" and drops
// its text, while any other item writes "text", even when it is empty. Bold and align are left out
// when they are false and Left.
QJsonObject itemObject(const LabelItem& item) {
    QJsonObject o;
    if (!item.field.empty())
        o.insert(QStringLiteral("field"), QString::fromStdString(item.field));
    else
        o.insert(QStringLiteral("text"), QString::fromStdString(item.text));
    o.insert(QStringLiteral("x"), item.x);
    o.insert(QStringLiteral("y"), item.y);
    o.insert(QStringLiteral("width"), item.width);
    o.insert(QStringLiteral("height"), item.height);
    o.insert(QStringLiteral("font"), QString::fromStdString(item.font));
    o.insert(QStringLiteral("size"), item.size);
    if (item.bold) o.insert(QStringLiteral("bold"), true);
    if (item.align != TextAlign::Left)
        o.insert(QStringLiteral("align"),
                 item.align == TextAlign::Center ? QStringLiteral("center") : QStringLiteral("right"));
    return o;
}

// A regular file the user may replace: not read-only by its mode bits (root may write anything)
// nor to this user.
bool isReplaceableFile(const QString& path) {
    // stat and access take a byte path, so the name is converted with Qt's local file-name
    // encoding.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // stat follows links, so the checks see the target. The mode test passes if any write bit is
    // set, and access then checks write permission for this process.
    return ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(name.constData(), W_OK) == 0;
}

} // namespace

QByteArray WriteTemplate(const LabelTemplate& sheet) {
    QJsonArray pages;
    for (const LabelPage& page : sheet.pages) {
        QJsonArray labels;
        for (const Label& label : page.labels) {
            QJsonArray items;
            for (const LabelItem& item : label.items)
                items.append(itemObject(item));
            QJsonObject o;
            o.insert(QStringLiteral("x"), label.x);
            o.insert(QStringLiteral("y"), label.y);
            o.insert(QStringLiteral("width"), label.width);
            o.insert(QStringLiteral("height"), label.height);
            // frame is written only when it is false, so a framed label carries no "frame" key.
            if (!label.frame) o.insert(QStringLiteral("frame"), false);
            o.insert(QStringLiteral("items"), items);
            labels.append(o);
        }
        pages.append(QJsonObject{{QStringLiteral("labels"), labels}});
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), QStringLiteral("irremote-labels"));
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("sheet"), QJsonObject{{QStringLiteral("width"), sheet.sheetWidth},
                                                     {QStringLiteral("height"), sheet.sheetHeight}});
    root.insert(QStringLiteral("pages"), pages);
    // Indented output puts one key per line, which keeps saved templates readable and diffs small.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool SaveTemplateFile(const QString& path, const LabelTemplate& sheet) {
    // Like every other save: a FIFO, device, socket or folder (through a link too) is never
    // replaced by a regular file, nor is a read-only file.
    const QFileInfo existing(path);
    // canonicalFilePath resolves links first, so a link to a FIFO or a folder is refused as well.
    if (existing.exists() && !isReplaceableFile(existing.canonicalFilePath())) return false;
    // QSaveFile writes to a separate file and replaces the target only in commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = WriteTemplate(sheet);
    // A short write cancels, which discards the partial file and leaves the old one untouched.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // commit moves the finished file into place and returns false if that fails.
    return file.commit();
}

} // namespace ir::print
