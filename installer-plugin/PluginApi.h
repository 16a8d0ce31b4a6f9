#pragma once
// The installer's plug-in calling convention (Unicode form), as seen from
// both sides: the installer (or the command-line host) and the plug-in.
//
// Every export takes the parent window (ignored), the string size n (the
// capacity, in 16-bit characters, of every variable and stack text), the
// variables ($0 at offset 0, $1 at offset n, ...), the address of the
// string stack's top and extra parameters (ignored). Texts are UTF-16 and
// zero-terminated within their n characters.
//
// Stack entries are allocated zero-filled with PluginAllocEntry (calloc) by
// the side that pushes and freed with PluginFreeEntry (free) by the side that
// pops.

#include <cstddef>
#include <cstdlib>

extern "C" {

typedef char16_t PluginChar;

struct PluginStackEntry {
    PluginStackEntry* next;
    PluginChar text[1]; // n characters in fact
};

typedef void (*PluginExport)(void* parentWindow, int stringSize, PluginChar* variables,
                             PluginStackEntry** stackTop, void* extra);

inline PluginStackEntry* PluginAllocEntry(int stringSize)
{
    const size_t n = stringSize > 0 ? size_t(stringSize) : 1;
    return static_cast<PluginStackEntry*>(calloc(1, offsetof(PluginStackEntry, text) + n * sizeof(PluginChar)));
}

inline void PluginFreeEntry(PluginStackEntry* entry) { free(entry); }

} // extern "C"
