// SPDX-License-Identifier: GPL-3.0-or-later
// What the spreadsheet readers need of pugixml: parsing a part held in
// memory, and elements and attributes by their local names (the prefixes
// of the namespaces vary between the programs that write the files).
#pragma once

#include <pugixml.hpp>

#include <cstring>
#include <string>

#include "tables/table_grid.h"

namespace ormic::xml {

inline const char* LocalName(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon == nullptr ? name : colon + 1;
}

inline bool Is(const pugi::xml_node& node, const char* localName) {
  return node.type() == pugi::node_element && std::strcmp(LocalName(node.name()), localName) == 0;
}

inline pugi::xml_node Child(const pugi::xml_node& node, const char* localName) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (Is(c, localName)) return c;
  }
  return {};
}

inline pugi::xml_attribute Attr(const pugi::xml_node& node, const char* localName) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    if (std::strcmp(LocalName(a.name()), localName) == 0) return a;
  }
  return {};
}

// Parses `text` in place (it must outlive the document). Whitespace-only
// text is kept where it is an element's only content (<t> </t>).
inline void Parse(pugi::xml_document& doc, std::string& text, const std::string& part) {
  const pugi::xml_parse_result result = doc.load_buffer_inplace(
      text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
      pugi::encoding_utf8);
  if (!result) {
    throw TableError(RunError::Kind::UnreadableTable, 0,
                     "damaged spreadsheet: " + part + ": " + result.description());
  }
}

}  // namespace ormic::xml
