/*
 * Derives file names from list item texts by cutting each text at its first "." or at its last "\"
 * or ":".
 */
#include "conversion/export_names.h"

namespace asg {

std::string DefaultSaveName(std::string_view itemText) {
  const size_t dot = itemText.find('.');
  if (dot == std::string_view::npos) return {};
  return std::string(itemText.substr(0, dot));
}

std::string BatchOutputName(std::string_view itemText, std::string_view extension) {
  const size_t dot = itemText.find('.');
  // With no ".", substr(0, npos) keeps the whole text, so "name" becomes "name.bmp".
  std::string name(itemText.substr(0, dot));
  name += '.';
  name += extension;
  return name;
}

std::string FolderPart(std::string_view fileName) {
  const size_t end = fileName.find_last_of("\\:");
  if (end == std::string_view::npos) return {};
  // end + 1 keeps the separator itself: "C:\sprites\a.xbm" gives "C:\sprites\".
  return std::string(fileName.substr(0, end + 1));
}

}  // namespace asg
