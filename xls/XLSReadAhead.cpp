// The read-ahead of a byte source; see XLSReadAhead.h. The worker owns the
// block at Made (modulo the ring) while it fills it, the reader the block at
// Taken while it hands it out; the counters move only under the lock, so
// neither touches a block the other may be writing.
#include "xls/XLSReadAhead.h"

#include <algorithm>
#include <cstring>

TXLSReadAhead::TXLSReadAhead(TSource source, std::size_t blockSize, std::size_t blockCount)
    : Source(std::move(source)), BlockSize(std::max<std::size_t>(blockSize, 1)), Blocks(std::max<std::size_t>(blockCount, 1)) {
    for (TBlock& block : Blocks) block.Bytes.reset(new std::uint8_t[BlockSize]);
    Worker = std::thread([this] { Work(); });
}

TXLSReadAhead::~TXLSReadAhead() {
    {
        std::lock_guard<std::mutex> guard(Lock);
        Stopping = true;
    }
    Emptied.notify_one();
    Worker.join();
}

bool TXLSReadAhead::FillBlock(TBlock& block) {
    block.Length = 0;
    while (block.Length < BlockSize) {
        const std::size_t count = Source(std::span<std::uint8_t>(block.Bytes.get() + block.Length, BlockSize - block.Length));
        if (count == 0) return true;
        block.Length += count;
    }
    return false;
}

void TXLSReadAhead::Work() {
    for (bool atEnd = false; !atEnd;) {
        TBlock* block = nullptr;
        {
            std::unique_lock<std::mutex> guard(Lock);
            Emptied.wait(guard, [this] { return Stopping || Made - Taken < Blocks.size(); });
            if (Stopping) return;
            block = &Blocks[Made % Blocks.size()];
        }
        std::exception_ptr failure;
        try {
            atEnd = FillBlock(*block);
        } catch (...) {
            failure = std::current_exception();
            atEnd = true;
        }
        {
            std::lock_guard<std::mutex> guard(Lock);
            if (block->Length > 0) ++Made;
            Ended = atEnd;
            Failure = failure;
        }
        Filled.notify_one();
    }
}

std::size_t TXLSReadAhead::Read(std::span<std::uint8_t> out) {
    if (out.empty()) return 0;
    TBlock* block = nullptr;
    {
        std::unique_lock<std::mutex> guard(Lock);
        Filled.wait(guard, [this] { return Made > Taken || Ended; });
        if (Made == Taken) {
            if (Failure) std::rethrow_exception(Failure);
            return 0;
        }
        block = &Blocks[Taken % Blocks.size()];
    }
    const std::size_t count = std::min(out.size(), block->Length - Offset);
    std::memcpy(out.data(), block->Bytes.get() + Offset, count);
    Offset += count;
    if (Offset == block->Length) {
        Offset = 0;
        {
            std::lock_guard<std::mutex> guard(Lock);
            ++Taken;
        }
        Emptied.notify_one();
    }
    return count;
}
