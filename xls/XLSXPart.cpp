// The part handler's warnings and the parse of a part; see XLSXPart.h.
#include "xls/XLSXPart.h"

#include "xls/XLSReadAhead.h"

#include <memory>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

// Parts this large are inflated on a worker thread while they are parsed;
// below it, or with a single processor, a thread costs more than it saves.
constexpr std::uint32_t ReadAheadSize = 1u << 20;

// The processors the program may run on: on Linux those of its affinity
// mask (a container or taskset may allow one of many), elsewhere all.
unsigned UsableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

}  // namespace

std::optional<TXLSXNode> TXLSXPartHandler::Unknown(const TXMLElement& element) const {
    ++UnknownCount;
    if (Warning) {
        std::string name(element.Prefix);
        if (!name.empty()) name += ':';
        name += element.Local;
        Warning(XLSXWarnUnknownElement, "Row 0: Unknown Element \"" + name + "\"");
    }
    return std::nullopt;
}

void XLSXParsePart(TXLSZipStream& part, TXMLHandler& handler) {
    TXMLReader reader;
    const TXMLSource direct = [&part](std::span<std::uint8_t> out) { return part.Read(out); };
    std::unique_ptr<TXLSReadAhead> ahead;
    if (part.Size() >= ReadAheadSize && UsableProcessors() != 1) {
        try {
            ahead = std::make_unique<TXLSReadAhead>(direct);
        } catch (const std::system_error&) {
            // No thread to be had: the part is read the plain way.
        }
    }
    if (ahead) reader.Parse([&ahead](std::span<std::uint8_t> out) { return ahead->Read(out); }, handler);
    else reader.Parse(direct, handler);
}
