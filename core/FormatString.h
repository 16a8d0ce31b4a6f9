#pragma once
// FormatString: printf-style formatting into a QString, type-safe.
//
// The format has the printf meanings (flags "-+ #0", width, precision, "*",
// conversions d i u o x X c s f F e E g G a A p %). Length modifiers (h, l,
// ll, I64, z, ...) are accepted and ignored: each argument carries its own
// type. "%s" takes any text (QString, const char* as UTF-8, char16_t*, ...),
// "%c" a character or a character code. Numbers are always written the C
// way ("." as decimal point), whatever the process locale; "%.Nf" and the
// other floating conversions round a tie half away from zero. The output
// has no length limit.

#include <QByteArray>
#include <QChar>
#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

namespace sorami::detail {

struct FormatArg {
    enum Kind { Int, UInt, Double, Text, Char, Pointer };
    Kind kind = Int;
    bool is64 = false; // integer arguments: 64-bit (else 32-bit or narrower)
    qint64 i = 0;
    quint64 u = 0;
    double d = 0;
    char32_t c = 0;
    QString s;
};

template <typename T>
FormatArg MakeFormatArg(const T& v)
{
    using D = std::decay_t<T>;
    FormatArg a;
    if constexpr (std::is_same_v<D, bool>) {
        a.kind = FormatArg::Int;
        a.i = v ? 1 : 0;
    } else if constexpr (std::is_same_v<D, QChar>) {
        a.kind = FormatArg::Char;
        a.c = v.unicode();
    } else if constexpr (std::is_same_v<D, char16_t> || std::is_same_v<D, char32_t> ||
                         std::is_same_v<D, wchar_t>) {
        a.kind = FormatArg::Char;
        a.c = char32_t(v);
    } else if constexpr (std::is_enum_v<D>) {
        return MakeFormatArg(static_cast<std::underlying_type_t<D>>(v));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        a.kind = FormatArg::Int;
        a.is64 = sizeof(D) > 4;
        a.i = qint64(v);
    } else if constexpr (std::is_integral_v<D>) {
        a.kind = FormatArg::UInt;
        a.is64 = sizeof(D) > 4;
        a.u = quint64(v);
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = FormatArg::Double;
        a.d = double(v);
    } else if constexpr (std::is_same_v<D, QString>) {
        a.kind = FormatArg::Text;
        a.s = v;
    } else if constexpr (std::is_same_v<D, QStringView> || std::is_same_v<D, QLatin1String>) {
        a.kind = FormatArg::Text;
        a.s = v.toString();
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        a.kind = FormatArg::Text;
        // A character array is never null; only a pointer is checked.
        if constexpr (std::is_array_v<T>)
            a.s = QString::fromUtf8(v);
        else
            a.s = v ? QString::fromUtf8(v) : u"(null)"_s;
    } else if constexpr (std::is_same_v<D, const char16_t*> || std::is_same_v<D, char16_t*>) {
        a.kind = FormatArg::Text;
        if constexpr (std::is_array_v<T>)
            a.s = QString::fromUtf16(v);
        else
            a.s = v ? QString::fromUtf16(v) : u"(null)"_s;
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        a.kind = FormatArg::Text;
        a.s = QString::fromUtf8(v.data(), qsizetype(v.size()));
    } else if constexpr (std::is_same_v<D, std::u16string>) {
        a.kind = FormatArg::Text;
        a.s = QString::fromStdU16String(v);
    } else if constexpr (std::is_same_v<D, QByteArray>) {
        a.kind = FormatArg::Text;
        a.s = QString::fromUtf8(v);
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        a.kind = FormatArg::Pointer;
    } else if constexpr (std::is_pointer_v<D>) {
        a.kind = FormatArg::Pointer;
        a.u = quint64(reinterpret_cast<std::uintptr_t>(v));
    } else {
        static_assert(sizeof(D) == 0, "FormatString: unsupported argument type");
    }
    return a;
}

QString FormatStringImpl(QStringView format, const FormatArg* args, qsizetype count);

} // namespace sorami::detail

namespace sorami {

template <typename... Args>
QString FormatString(const QString& format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return sorami::detail::FormatStringImpl(format, nullptr, 0);
    } else {
        const sorami::detail::FormatArg list[] = {sorami::detail::MakeFormatArg(args)...};
        return sorami::detail::FormatStringImpl(format, list, qsizetype(sizeof...(Args)));
    }
}

} // namespace sorami
