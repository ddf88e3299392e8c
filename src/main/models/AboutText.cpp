/*
 * Builds the about box's lines by plain concatenation, turns a configured web or mail text into an
 * address only when it passes strict checks, and encodes the updater's argument as Base64. The
 * functions share no state.
 */
#include "main/models/AboutText.h"

#include "core/FileDates.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

namespace ir::main {

std::string aboutDataText(std::string_view dataDate, std::string_view codeSetsText, std::int32_t codeCount) {
    return core::ReorderDate(dataDate) + std::string(codeSetsText) + std::to_string(codeCount);
}

std::string aboutVersionText(std::string_view version, std::string_view dataText, std::string_view appDate) {
    return std::string(version) + std::string(dataText) + std::string(appDate);
}

std::string aboutLinkUrl(std::string_view text, bool mail) {
    const QString trimmed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    // Trimming comes first, so a text of only spaces yields an empty result and nothing opens.
    if (trimmed.isEmpty()) return {};
    if (mail) {
        static const QRegularExpression address(QStringLiteral("^[^\\s@:/?&]+@[^\\s@:/?&]+$"));
        return address.match(trimmed).hasMatch() ? "mailto:" + trimmed.toStdString() : std::string();
    }
    QString candidate = trimmed;
    if (!candidate.contains(QStringLiteral("://"))) candidate.prepend(QStringLiteral("http://"));
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) return {};
    return url.toString().toStdString();
}

std::string updaterArgument(std::string_view programPath, std::int32_t usbMode) {
    std::string text(programPath);
    // Any usbMode other than 1 gives "|0".
    text += usbMode == 1 ? "|1" : "|0";
    text += "25";
    return QByteArray(text.data(), static_cast<qsizetype>(text.size())).toBase64().toStdString();
}

} // namespace ir::main
