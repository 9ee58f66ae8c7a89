// The owner of one scrap handle while runs are copied into it: a style
// scrap ("styl", fixed 20-byte elements behind a count) or a paragraph
// scrap (elements of varying length, appended as they are written).
#pragma once

#include <cstdint>

#include "toolbox/types.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

class ScrapHolder {
  public:
    explicit ScrapHolder(Handle scrap) : handle_(scrap) {}
    virtual ~ScrapHolder();
    ScrapHolder(const ScrapHolder&) = delete;
    ScrapHolder& operator=(const ScrapHolder&) = delete;

    // Frees the handle unless it was detached.
    virtual void Dispose();
    // The start offset of element i; -1 when the handle does not hold it.
    virtual int32_t ElementStart(int32_t i) const = 0;
    // Room for n elements (a style scrap: n x 20 + 2 bytes, n written
    // first); false when the handle cannot be sized.
    virtual bool Resize(int32_t n) = 0;

    // The caller takes the handle over.
    Handle Detach() {
        detached_ = true;
        return handle_;
    }
    Handle Block() const { return handle_; }

  protected:
    Handle handle_;
    bool detached_ = false;
};

class StyleScrapHolder : public ScrapHolder {
  public:
    using ScrapHolder::ScrapHolder;
    int32_t ElementStart(int32_t i) const override;
    bool Resize(int32_t n) override;
};

class ParaScrapHolder : public ScrapHolder {
  public:
    using ScrapHolder::ScrapHolder;
    int32_t ElementStart(int32_t i) const override;
    // Elements are appended as they are written: nothing to do, but for no
    // elements, which makes the scrap empty (both counts 0).
    bool Resize(int32_t n) override;
};

}  // namespace text

#pragma GCC visibility pop
