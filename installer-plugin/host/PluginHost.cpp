// Calls one export of an installer plug-in from the command line, the way the
// installer does, and prints what it left behind.
//
//   Sm2ApiW_host [--size N] [--no-stack] <library> <export> [text...]
//
// The texts are pushed in the order given (the last one ends on top). After
// the call the remaining stack is printed from the top, one "stack: <text>"
// line per entry, then "$0: <text>" and "$1: <text>".

#include "installer-plugin/PluginApi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

std::u16string FromUtf8(const char* s)
{
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        char32_t c = *p;
        int extra = 0;
        if (c >= 0xF0) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        }
        ++p;
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p)
            c = (c << 6) | (*p & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

std::string ToUtf8(const char16_t* s, size_t max)
{
    std::string out;
    for (size_t i = 0; i < max && s[i]; ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < max && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    int size = 1024;
    bool noStack = false;
    int i = 1;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "--size") == 0 && i + 1 < argc)
            size = atoi(argv[++i]);
        else if (strcmp(argv[i], "--no-stack") == 0)
            noStack = true;
        else
            break;
    }
    if (argc - i < 2 || size <= 0) {
        fprintf(stderr, "usage: %s [--size N] [--no-stack] <library> <export> [text...]\n", argv[0]);
        return 2;
    }
    void* lib = dlopen(argv[i], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "cannot load %s: %s\n", argv[i], dlerror());
        return 3;
    }
    auto fn = reinterpret_cast<PluginExport>(dlsym(lib, argv[i + 1]));
    if (!fn) {
        fprintf(stderr, "no export %s\n", argv[i + 1]);
        return 4;
    }
    // Ten variables of `size` characters, as the installer keeps them.
    std::vector<PluginChar> vars(size_t(size) * 10, 0);
    PluginStackEntry* top = nullptr;
    for (int k = i + 2; k < argc; ++k) {
        PluginStackEntry* e = PluginAllocEntry(size);
        const std::u16string t = FromUtf8(argv[k]);
        const size_t n = t.size() < size_t(size - 1) ? t.size() : size_t(size - 1);
        memcpy(e->text, t.data(), n * sizeof(PluginChar));
        e->next = top;
        top = e;
    }
    fn(nullptr, size, vars.data(), noStack ? nullptr : &top, nullptr);
    while (top) {
        PluginStackEntry* e = top;
        printf("stack: %s\n", ToUtf8(e->text, size_t(size)).c_str());
        top = e->next;
        PluginFreeEntry(e);
    }
    printf("$0: %s\n", ToUtf8(vars.data(), size_t(size)).c_str());
    printf("$1: %s\n", ToUtf8(vars.data() + size, size_t(size)).c_str());
    fflush(stdout);
    dlclose(lib);
    return 0;
}
