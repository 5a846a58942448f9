#pragma once
// The address the program names in its documents and messages. It stands on
// a reserved example domain until a published one is known. The program has
// no web site of its own: nothing names one.

namespace tessaran {

constexpr const char *MakerSupportEmail = "support@tessaran.example.com";

} // namespace tessaran
