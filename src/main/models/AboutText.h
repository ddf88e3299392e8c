#pragma once
// The texts of the about box and the updater program's start parameter.
#include <cstdint>
#include <string>
#include <string_view>

namespace ir::main {

// The data line: the code data's date (year-month-day shown as day/month/year), the language's
// "code sets" text, then the number of code sets.
std::string aboutDataText(std::string_view dataDate, std::string_view codeSetsText, std::int32_t codeCount);

// The version line: program version, the language's "data" text, then the data date as stored.
std::string aboutVersionText(std::string_view version, std::string_view dataText, std::string_view appDate);

// What a click on the about box's web address (mail false) or e-mail address (mail true) opens:
// an http(s) address (a bare host gets "http://"), or "mailto:" and a plain address; empty for
// anything else, so a configured text never opens a local file or another program's scheme.
std::string aboutLinkUrl(std::string_view text, bool mail);

// The updater's one argument: Base64 of the program path, "|1" for the serial family or "|0",
// then "25".
std::string updaterArgument(std::string_view programPath, std::int32_t usbMode);

} // namespace ir::main
