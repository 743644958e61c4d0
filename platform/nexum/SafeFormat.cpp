#include "nexum/SafeFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace plat {
namespace {

struct ArgReader {
    const LogArgs& args;
    size_t next = 0;
    const LogArg* Take() { return next < args.size() ? &args[next++] : nullptr; }
};

int64_t AsInt(const LogArg& a) {
    if (auto p = std::get_if<int64_t>(&a)) return *p;
    if (auto p = std::get_if<double>(&a)) {
        // A double shown through an integer conversion: truncated, clamped to
        // the integer range, NaN as 0 (the conversion itself is undefined there).
        const double v = *p;
        if (!(v == v)) return 0;
        if (v >= 9.2e18) return INT64_MAX;
        if (v <= -9.2e18) return INT64_MIN;
        return static_cast<int64_t>(v);
    }
    if (auto p = std::get_if<const void*>(&a)) return static_cast<int64_t>(reinterpret_cast<intptr_t>(*p));
    return 0;
}

double AsDouble(const LogArg& a) {
    if (auto p = std::get_if<double>(&a)) return *p;
    if (auto p = std::get_if<int64_t>(&a)) return static_cast<double>(*p);
    return 0.0;
}

std::string AsString(const LogArg& a) {
    if (auto p = std::get_if<std::string>(&a)) return *p;
    if (auto p = std::get_if<int64_t>(&a)) return std::to_string(*p);
    if (auto p = std::get_if<double>(&a)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", *p);
        return buf;
    }
    return "<?>";
}

}  // namespace

std::string SafeFormat(const char* fmt, const LogArgs& args) {
    std::string out;
    if (!fmt) return out;
    ArgReader rd{args};
    const char* p = fmt;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        // Collect one conversion: flags, width, precision, length, type.
        std::string spec = "%";
        const char* q = p + 1;
        while (*q && std::strchr("-+ #0", *q)) spec += *q++;
        bool starWidth = false, starPrec = false;
        if (*q == '*') { starWidth = true; ++q; }
        while (*q >= '0' && *q <= '9') spec += *q++;
        if (*q == '.') {
            spec += *q++;
            if (*q == '*') { starPrec = true; ++q; }
            while (*q >= '0' && *q <= '9') spec += *q++;
        }
        while (*q && std::strchr("hlLqjzt", *q)) ++q;  // length modifiers: values are already typed
        const char conv = *q;
        if (!conv) {
            out += p;
            break;
        }
        p = q + 1;
        int width = 0, prec = 0;
        if (starWidth) {
            const LogArg* a = rd.Take();
            width = a ? static_cast<int>(AsInt(*a)) : 0;
        }
        if (starPrec) {
            const LogArg* a = rd.Take();
            prec = a ? static_cast<int>(AsInt(*a)) : 0;
        }
        // Rebuild the conversion with explicit numbers in place of '*'.
        std::string full = spec;
        if (starWidth || starPrec) {
            full = "%";
            size_t i = 1;
            while (i < spec.size() && std::strchr("-+ #0", spec[i])) full += spec[i++];
            if (starWidth) full += std::to_string(width);
            while (i < spec.size() && spec[i] >= '0' && spec[i] <= '9') full += spec[i++];
            if (i < spec.size() && spec[i] == '.') {
                full += spec[i++];
                if (starPrec) full += std::to_string(prec);
                while (i < spec.size()) full += spec[i++];
            }
        }
        const LogArg* a = rd.Take();
        if (!a) {
            out += "<?>";
            continue;
        }
        char buf[512];
        switch (conv) {
            case 'd': case 'i':
                std::snprintf(buf, sizeof buf, (full + "lld").c_str(), static_cast<long long>(AsInt(*a)));
                out += buf;
                break;
            case 'u': case 'x': case 'X': case 'o':
            {
                int64_t v = AsInt(*a);
                // A negative 32-bit value (an HRESULT) prints as its 32-bit pattern.
                if (v < 0 && v >= INT32_MIN) v = static_cast<int64_t>(static_cast<uint32_t>(v));
                std::snprintf(buf, sizeof buf, (full + "ll" + conv).c_str(), static_cast<unsigned long long>(v));
            }
                out += buf;
                break;
            case 'c':
                std::snprintf(buf, sizeof buf, (full + "c").c_str(), static_cast<int>(AsInt(*a)));
                out += buf;
                break;
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
                std::snprintf(buf, sizeof buf, (full + conv).c_str(), AsDouble(*a));
                out += buf;
                break;
            case 's': {
                const std::string s = AsString(*a);
                // Precision and width apply; go through snprintf with a bounded buffer.
                std::vector<char> big(s.size() + static_cast<size_t>(width > 0 ? width : 0) + 64);
                std::snprintf(big.data(), big.size(), (full + "s").c_str(), s.c_str());
                out += big.data();
                break;
            }
            case 'p': {
                const void* v = nullptr;
                if (auto pp = std::get_if<const void*>(a)) v = *pp;
                std::snprintf(buf, sizeof buf, "%p", v);
                out += buf;
                break;
            }
            default:
                out += full;
                out += conv;
                break;
        }
    }
    return out;
}

}  // namespace plat
