// Held in unique pointers so that their end is explicit and ordered, not
// left to the order of static destruction.
#include "app/appdata.h"

#include "db/dbbuffer.h"
#include "wizard/filing.h"

#include <memory>
#include <stdexcept>

namespace {

std::unique_ptr<TDBConnect> connect;
std::unique_ptr<TDBBuffer> buffer;
std::unique_ptr<TFiling> filing;

}  // namespace

void CreateDataObjects()
{
    connect = std::make_unique<TDBConnect>();
    buffer = std::make_unique<TDBBuffer>(connect.get());
    filing = std::make_unique<TFiling>();
}

void FreeDataObjects()
{
    filing.reset();
    try {
        buffer.reset();
    } catch (...) {
    }
    try {
        connect.reset();
    } catch (...) {
    }
}

TDBConnect& DBConnect()
{
    if (!connect)
        throw std::logic_error("no database connection");
    return *connect;
}

TDBBuffer& DBBuffer()
{
    if (!buffer)
        throw std::logic_error("no data buffer");
    return *buffer;
}

TFiling& Filing()
{
    if (!filing)
        throw std::logic_error("no filing");
    return *filing;
}
