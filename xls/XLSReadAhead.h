// Reading a byte source ahead on a worker thread.
//
// A large worksheet part is inflated and parsed at once: while the XML
// reader works through one block of the document, a worker thread inflates
// the next ones into a small ring of fixed blocks. The reader sees the same
// bytes in the same order as from the source itself, and a failure of the
// source (a damaged deflate stream, a zip bomb) reaches it where the source
// raised it: after every byte handed out before, at the read that asked for
// more. Destroying the read-ahead stops the worker and waits for it, so the
// source need only outlive this object.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class TXLSReadAhead {
public:
    // Fills out with up to out.size() bytes; 0 at the end.
    using TSource = std::function<std::size_t(std::span<std::uint8_t>)>;

    // Starts the worker; raises std::system_error when no thread can be made.
    explicit TXLSReadAhead(TSource source, std::size_t blockSize = 256 * 1024, std::size_t blockCount = 4);
    ~TXLSReadAhead();
    TXLSReadAhead(const TXLSReadAhead&) = delete;
    TXLSReadAhead& operator=(const TXLSReadAhead&) = delete;

    // Up to out.size() bytes of the source in order; 0 at its end. Rethrows
    // the source's exception once the bytes before it are handed out.
    std::size_t Read(std::span<std::uint8_t> out);

private:
    struct TBlock {
        std::unique_ptr<std::uint8_t[]> Bytes;
        std::size_t Length = 0;
    };

    void Work();
    // Fills block from the source up to its size or the source's end; true
    // at the end.
    bool FillBlock(TBlock& block);

    TSource Source;
    const std::size_t BlockSize;
    std::vector<TBlock> Blocks;
    std::mutex Lock;
    std::condition_variable Filled;  // a block was filled or the worker ended
    std::condition_variable Emptied; // a block was handed out or a stop asked for
    // Guarded by Lock: blocks Taken..Made-1 (modulo the ring) hold bytes.
    std::size_t Made = 0;
    std::size_t Taken = 0;
    bool Ended = false;
    bool Stopping = false;
    std::exception_ptr Failure;
    // The reader's own: bytes of the current block already handed out.
    std::size_t Offset = 0;
    std::thread Worker; // last: started once everything above is set up
};
