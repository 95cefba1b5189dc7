#pragma once
// Conversions between the program's UTF-8 text and the 8-bit Windows-1252 text of its files
// and device packets (and the 16-bit text older files may hold). Used by the archive and
// the packet builders only.
#include <string>
#include <string_view>

// Every byte maps to one character; the five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value.
std::string Cp1252ToUtf8(std::string_view bytes);

// Characters Windows-1252 cannot hold, and malformed UTF-8 bytes, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// Little-endian 16-bit text as raw bytes (a trailing odd byte is dropped); an unpaired
// surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);
