/*
 * Parses and rebuilds the batch tool's command line, and keeps the tallies and the hex view for
 * BatchProgramModel. batchCommandLine writes the options that parseBatchArguments reads back.
 */
#include "batch/models/BatchProgramModel.h"

namespace ir::batch {

std::optional<BatchArguments> parseBatchArguments(const QStringList& arguments) {
    BatchArguments result;
    bool haveServer = false, haveToken = false, haveApp = false;
    // Starts at 1 to skip the program name. Arguments it does not know are ignored.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        auto value = [&](bool& seen, QString& target) {
            // A repeated option, or one with no value after it, makes the whole line invalid; this
            // applies to --app-path too.
            if (seen || i + 1 >= arguments.size()) return false;
            seen = true;
            target = arguments[++i];
            return true;
        };
        if (a == QLatin1String("--image-server")) {
            if (!value(haveServer, result.serverName)) return std::nullopt;
        } else if (a == QLatin1String("--token")) {
            if (!value(haveToken, result.token)) return std::nullopt;
        } else if (a == QLatin1String("--app-path")) {
            if (!value(haveApp, result.appPath)) return std::nullopt;
        } else if (a.compare(QLatin1String("usb"), Qt::CaseInsensitive) == 0) {
            // "usb" in any letter case sets the serial family and takes no value.
            result.serialFamily = true;
        }
    }
    // A server or token given with an empty value also fails. An empty --app-path is accepted.
    if (!haveServer || !haveToken || result.serverName.isEmpty() || result.token.isEmpty())
        return std::nullopt;
    return result;
}

QStringList batchCommandLine(const BatchArguments& arguments) {
    QStringList line{QStringLiteral("--image-server"), arguments.serverName, QStringLiteral("--token"),
                     arguments.token};
    if (!arguments.appPath.isEmpty()) line << QStringLiteral("--app-path") << arguments.appPath;
    if (arguments.serialFamily) line << QStringLiteral("usb");
    return line;
}

void BatchProgramModel::recordResult(bool programmed, bool cancelled) {
    if (programmed)
        ++successes_;
    else if (!cancelled)
        ++failures_;
}

QString BatchProgramModel::imageDump() const {
    if (!image_) return {};
    QString text;
    const QByteArray& bytes = image_->bytes;
    for (qsizetype at = 0; at < bytes.size(); at += 16) {
        // Each line is the address as four upper-case hex digits, then up to 16 bytes as spaced
        // hex, so the second line starts "0010  ".
        text += QStringLiteral("%1  ").arg(at, 4, 16, QLatin1Char('0')).toUpper();
        text += QString::fromLatin1(bytes.mid(at, 16).toHex(' ').toUpper());
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace ir::batch
