#pragma once
// The answers to the print module's field questions: key names, the codes placed on each slot,
// slot names, brands and models, and the print header of data\print.ini. A field is known by the
// first tag it contains (Deskey, Custom, Shift, Page, Company, Address, Contact, Brand, Model,
// NVSM); the number is the text after as many characters as the tag has. Any other name, or a
// number part that is no decimal number, gives an empty text. The print module also asks
// "Onpage" + slot digit + model key: "1" when the key is a row of that slot's grid, so a label
// lists only its own page's keys.

#include "core/CoreState.h"
#include "core/Project.h"

#include <string>
#include <string_view>

namespace ir::main {

// data\print.ini [Print].
struct PrintHeader {
    std::string company;
    std::string address;
    std::string contact;
};
PrintHeader readPrintHeader(const core::CoreState& core);

// A value holds at most this many bytes (cut at a character boundary).
inline constexpr std::size_t kMaxPrintFieldBytes = 255;

class PrintFieldSource {
  public:
    // modelName: the model name the status bar shows. The project must outlive the source.
    PrintFieldSource(const core::Project& project, PrintHeader header, std::string modelName)
        : project_(project), header_(std::move(header)), modelName_(std::move(modelName)) {}

    std::string value(std::string_view field) const;

  private:
    std::string deskey(std::string_view number) const;
    std::string custom(std::string_view field) const;
    std::string shift(std::string_view field) const;
    std::string perSlot(std::string_view number, const core::PerSlot<std::string>& texts) const;
    std::string onPage(std::string_view field) const;
    bool keyShown(std::int64_t key) const;
    std::string source(std::int64_t slot, std::int64_t key) const;

    const core::Project& project_;
    PrintHeader header_;
    std::string modelName_;
};

} // namespace ir::main
