// Runs of sorted index entries in a scratch file, and their merge.
//
// A run is its entries one after another, each as: the number of leading
// path bytes it shares with the entry before in the run, the number of its
// path's bytes that follow, those bytes, and its kind. A number below 255
// takes one byte; others take 0xFF and two bytes, high byte first. Entries
// under one word share all but their record, so most take a few bytes.
#include "index/index_runs.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/block_format.h"
#include "engine/file_layer.h"
#include "files/host_callbacks.h"
#include "files/os_spill_file.h"
#include "index/index_path_order.h"
#include "index/unzeroed_bytes.h"

namespace engine {

namespace {

using tree::Path;

constexpr uint32_t kDefaultSpillLimit = 0x7FFFFFFF;
uint32_t spillLimit = kDefaultSpillLimit;

// The largest entry as stored: two numbers, a path (which fits a leaf) and
// the kind.
constexpr size_t kMaxEncoded = 3 + 3 + kEntryAreaSize + 1;
constexpr size_t kMaxReadBuffer = size_t(1) << 20;

// Writes n at out as a run stores it; answers the byte after it.
uint8_t* PutNumber(uint8_t* out, size_t n) {
    if (n < 255) {
        *out = uint8_t(n);
        return out + 1;
    }
    out[0] = 255;
    out[1] = uint8_t(n >> 8);
    out[2] = uint8_t(n);
    return out + 3;
}

// Reads one run back through a buffer, entry by entry. A read that fails
// is reported to the host and tried again, as a block read is; a run that
// does not decode (the scratch file cut short) is reported and read no
// further.
class RunReader : public IndexEntrySource {
  public:
    RunReader(HANDLE file, uint32_t start, uint32_t size, size_t bufferBytes, const FileSpec* spec)
        : file_(file), pos_(start), end_(start + size), buf_(bufferBytes), spec_(spec) {}

    bool Next(Path* path, uint8_t* kind) override {
        if (cut_) return false;
        if (have_ - at_ < kMaxEncoded && pos_ < end_) Fill();
        size_t shared, n;
        if (at_ == have_ && pos_ >= end_) return false;  // the run's end
        if (!Number(&shared) || !Number(&n) || shared > prev_.size() || have_ - at_ < n + 1) {
            cut_ = true;
            ReportToHost(kErrBlockRead, spec_);
            return false;
        }
        prev_.resize(shared);
        prev_.append(reinterpret_cast<const char*>(buf_.data() + at_), n);
        *kind = buf_[at_ + n];
        at_ += n + 1;
        *path = prev_;
        return true;
    }

  private:
    // Moves what is left to the front and reads on behind it.
    void Fill() {
        std::copy(buf_.begin() + long(at_), buf_.begin() + long(have_), buf_.begin());
        have_ -= at_;
        at_ = 0;
        const int32_t want = int32_t(std::min<size_t>(buf_.size() - have_, end_ - pos_));
        int32_t count = want;
        while (OSRead(file_, buf_.data() + have_, &count, int32_t(pos_)) != 0) {
            ReportToHost(kErrBlockRead, spec_);
            count = want;
        }
        have_ += size_t(count);
        pos_ += uint32_t(count);
        if (count < want) pos_ = end_;  // the file ends early: what was read is all
    }
    bool Number(size_t* n) {
        if (at_ >= have_) return false;
        if (buf_[at_] < 255) {
            *n = buf_[at_++];
            return true;
        }
        if (have_ - at_ < 3) return false;
        *n = size_t(buf_[at_ + 1]) << 8 | buf_[at_ + 2];
        at_ += 3;
        return true;
    }

    HANDLE file_;
    uint32_t pos_, end_;        // the part of the run not read yet
    UnzeroedBytes buf_;         // read into before it is decoded
    size_t at_ = 0, have_ = 0;  // the bytes read and not yet decoded: buf_[at_, have_)
    Path prev_;
    const FileSpec* spec_;
    bool cut_ = false;
};

int ComparePaths(const Path& a, const Path& b) {
    return ComparePathBytes(reinterpret_cast<const uint8_t*>(a.data()), a.size(),
                            reinterpret_cast<const uint8_t*>(b.data()), b.size());
}

}  // namespace

uint32_t IndexSpillLimit() {
    return spillLimit;
}

void SetIndexSpillLimit(uint32_t bytes) {
    spillLimit = std::min(bytes, kDefaultSpillLimit);
}

IndexRuns& IndexRuns::operator=(IndexRuns&& o) noexcept {
    if (this == &o) return *this;
    Drop();
    file_ = o.file_;
    runs_.swap(o.runs_);
    end_ = o.end_;
    o.file_ = INVALID_HANDLE_VALUE;
    o.end_ = 0;
    return *this;
}

bool IndexRuns::Add(IndexEntrySource& from, size_t bufferBytes) {
    if (file_ == INVALID_HANDLE_VALUE) file_ = CreateSpillFile();
    if (file_ == INVALID_HANDLE_VALUE) return false;
    // Entries are encoded at buf[used] with room for the largest behind them.
    UnzeroedBytes buf(std::max(bufferBytes, 2 * kMaxEncoded));
    size_t used = 0;
    uint32_t at = end_;
    const auto flush = [&] {
        if (!used) return true;
        if (at > spillLimit || spillLimit - at < used ||
            OSWrite(file_, buf.data(), int32_t(used), int32_t(at)) != 0)
            return false;
        at += uint32_t(used);
        used = 0;
        return true;
    };
    Path prev, path;
    uint8_t kind;
    bool ok = true;
    while (ok && from.Next(&path, &kind)) {
        if (used + kMaxEncoded > buf.size() && !(ok = flush())) break;
        const size_t shared = SharedBytes(reinterpret_cast<const uint8_t*>(prev.data()),
                                          reinterpret_cast<const uint8_t*>(path.data()),
                                          std::min(prev.size(), path.size()));
        uint8_t* out = buf.data() + used;
        out = PutNumber(out, shared);
        out = PutNumber(out, path.size() - shared);
        std::memcpy(out, path.data() + shared, path.size() - shared);
        out += path.size() - shared;
        *out++ = kind;
        used = size_t(out - buf.data());
        prev.swap(path);
    }
    if (!(ok && flush())) {  // the file keeps the runs before; this one is not kept
        if (runs_.empty()) Drop();
        return false;
    }
    if (at > end_) runs_.push_back({end_, at - end_});
    end_ = at;
    return true;
}

void IndexRuns::Merge(IndexEntrySource* newest, size_t bufferBytes, const FileSpec* spec,
                      const std::function<void(const Path&, uint8_t)>& put) {
    // The runs leave this object first: a put that queues entries again
    // starts runs of its own.
    IndexRuns runs(std::move(*this));
    const size_t each = std::clamp(bufferBytes / std::max<size_t>(1, runs.runs_.size()),
                                   2 * kMaxEncoded, kMaxReadBuffer);
    std::vector<std::unique_ptr<RunReader>> readers;
    std::vector<IndexEntrySource*> sources;  // oldest first
    for (const Span& s : runs.runs_) {
        readers.push_back(std::make_unique<RunReader>(runs.file_, s.start, s.size, each, spec));
        sources.push_back(readers.back().get());
    }
    if (newest) sources.push_back(newest);

    // A tree of winners over the sources' next entries: leaves at
    // [size, 2 size), each node the better of its two children, where the
    // lower path is better and, at equal paths, the newer source. Taking an
    // entry replays one leaf's way to the top.
    struct Head {
        Path path;
        uint8_t kind = 0;
        bool live = false;
    };
    size_t size = 1;
    while (size < sources.size()) size *= 2;
    std::vector<Head> heads(size);
    const auto next = [&](size_t i) {
        heads[i].live = sources[i]->Next(&heads[i].path, &heads[i].kind);
    };
    const auto better = [&](size_t a, size_t b) {
        if (!heads[a].live || !heads[b].live) return heads[a].live ? a : b;
        const int c = ComparePaths(heads[a].path, heads[b].path);
        return c < 0 || (c == 0 && a > b) ? a : b;
    };
    std::vector<size_t> node(2 * size);
    for (size_t i = 0; i < size; ++i) {
        if (i < sources.size()) next(i);
        node[size + i] = i;
    }
    for (size_t n = size - 1; n >= 1; --n) node[n] = better(node[2 * n], node[2 * n + 1]);
    const auto replay = [&](size_t i) {
        for (size_t n = (size + i) / 2; n >= 1; n /= 2)
            node[n] = better(node[2 * n], node[2 * n + 1]);
    };
    // The best source but `w`: the winners of the subtrees beside w's way
    // up (w itself when it is the only one).
    const auto others = [&](size_t w) {
        if (size == 1) return w;
        size_t best = node[(size + w) ^ 1];
        for (size_t n = (size + w) / 2; n > 1; n /= 2) best = better(best, node[n ^ 1]);
        return best;
    };
    Path last;
    size_t lastWinner = size;  // none
    while (heads[node[1]].live) {
        const size_t w = node[1];
        // A source that wins twice running mostly goes on (a word's records
        // in one run): its entries are taken while they stay below every
        // other source's, and its way up is replayed once at the end. Below
        // them strictly: no other source holds the path taken.
        const bool streak = w == lastWinner;
        lastWinner = w;
        const size_t rival = streak ? others(w) : w;
        for (;;) {
            put(heads[w].path, heads[w].kind);
            last.swap(heads[w].path);
            next(w);
            if (!streak || !heads[w].live) break;
            if (rival != w && heads[rival].live &&
                ComparePaths(heads[w].path, heads[rival].path) >= 0)
                break;
        }
        replay(w);
        // The same path in older sources: replaced by the one written.
        while (heads[node[1]].live && heads[node[1]].path == last) {
            const size_t old = node[1];
            next(old);
            replay(old);
        }
    }
}

void IndexRuns::Drop() {
    if (file_ != INVALID_HANDLE_VALUE) OSClose(file_);
    file_ = INVALID_HANDLE_VALUE;
    runs_.clear();
    end_ = 0;
}

}  // namespace engine
