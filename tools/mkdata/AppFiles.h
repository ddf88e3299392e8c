#pragma once
// The small files of the program folder, from data-src/app/app.txt:
//
//   [config.ini]     Name = Value lines added to the defaults of section [Config]
//   [print.ini]      company, address, contact: the print header (section [Print])
//   [App.info]       Name = Value lines of data/App.info (AppDate, shown in the about box)
//   [ColorItems]     author, owner, made (yyyy-mm-dd hh:mm:ss), selected: the header of
//                    Binn/ColorItems.clr
//   [scheme NAME]    one colour scheme: each of the 19 roles (ColorItemsFile.h) = r,g,b
//
// and the pictures the code searches show (SearchPictures.h), drawn by the builder.

#include <filesystem>
#include <string>

namespace ir::mkdata {

// Writes config.ini, data/print.ini, data/App.info, Binn/ColorItems.clr, data/backdefault.png,
// data/defaultbtn.png, data/irlearning.jpg and data/usblearning.jpg under appDir, each
// atomically, and reads each back. Throws DataSourceError for a fault in the source; answers
// the fault of a file that could not be written or did not read back, empty when all is well.
std::string WriteAppFiles(const std::filesystem::path& sourceFile, const std::filesystem::path& appDir);

} // namespace ir::mkdata
