// The engine's WebGL budget: its live contexts and the bytes its objects' storage takes.
#include "engine/gl/webgl/webgl_budget.h"

#include "engine/core/native_context.h"
#include "engine/core/script/array_buffer_budget.h"

#include <unistd.h>

#include <algorithm>

namespace larch {

// Keeps one running byte total per engine and a list of its live contexts in order of entry. Each
// WebGLStorage records the sizes of its own images and asks the shared budget to move from its old
// sum to the new one before it changes its records, so a refusal leaves both sides as they were.
size_t WebGLBudget::defaultByteLimit() {
    constexpr size_t kMost = size_t{1} << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return kMost;
    // Halving before multiplying keeps the product within size_t where that is 32 bits: 131072
    // pages of 4096 bytes give 256 MiB.
    return std::min(kMost, static_cast<size_t>(pages) / 2 * static_cast<size_t>(pageSize));
}

std::shared_ptr<WebGLBudget> WebGLBudget::of(NativeContext* context) {
    if (!context) return nullptr;
    if (!context->webglBudget) context->webglBudget = std::make_shared<WebGLBudget>();
    return context->webglBudget;
}

WebGLRenderingContextBase* WebGLBudget::enter(WebGLRenderingContextBase& context) {
    if (std::find(contexts_.begin(), contexts_.end(), &context) == contexts_.end()) contexts_.push_back(&context);
    if (contexts_.size() <= kMaxContexts) return nullptr;
    // The oldest stays listed, and counted, until leave is called for it.
    return const_cast<WebGLRenderingContextBase*>(contexts_.front());
}

void WebGLBudget::leave(const WebGLRenderingContextBase& context) { std::erase(contexts_, &context); }

bool WebGLBudget::fits(size_t from, size_t to) const {
    const size_t others = held_ - std::min(from, held_);
    // Shrinking passes even when the total is over a lowered limit. With limit 100, held 90, from
    // 30 and to 50, the others hold 60, so 50 exceeds the 40 left and the shortfall is 10.
    return to <= from || to <= limit_ - std::min(others, limit_);
}

size_t WebGLBudget::shortfall(size_t from, size_t to) const {
    const size_t others = held_ - std::min(from, held_);
    return to > from && others + to > limit_ ? others + to - limit_ : 0;
}

bool WebGLBudget::resize(size_t from, size_t to) {
    // What the scripts dropped counts until the collector frees it: only what is live is refused.
    if (!fits(from, to) && !(ArrayBufferBudget::collectBeforeRefusal(shortfall(from, to)) && fits(from, to)))
        return false;
    // Read afresh, since finalisers may have lowered held_ during the collection.
    held_ = held_ - std::min(from, held_) + to;
    if (to < from) freed_.freed(from - to);
    return true;
}

bool WebGLStorage::set(GLenum target, GLint level, size_t bytes) {
    if (!budget_) budget_ = WebGLBudget::of(NativeContext::current());
    auto found = std::find_if(images_.begin(), images_.end(),
                              [&](const Image& image) { return image.target == target && image.level == level; });
    const size_t old = found == images_.end() ? 0 : found->bytes;
    // The whole object's sum is passed, not the image's: growing one image from 40 to 60 in a
    // total of 100 asks for 100 to 120.
    if (budget_ && !budget_->resize(total_, total_ - old + bytes)) return false;
    total_ = total_ - old + bytes;
    if (found != images_.end()) {
        found->bytes = bytes;
    } else if (bytes != 0) {
        images_.push_back({target, level, bytes});
    }
    return true;
}

size_t WebGLStorage::of(GLenum target, GLint level) const {
    for (const Image& image : images_)
        if (image.target == target && image.level == level) return image.bytes;
    return 0;
}

void WebGLStorage::clear() {
    // A resize to 0 is never refused, so its result needs no check.
    if (budget_) budget_->resize(total_, 0);
    images_.clear();
    total_ = 0;
}

}  // namespace larch
