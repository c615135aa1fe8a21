// The document: page set-up, the script walk and written text.
#include "engine/core/dom/dom_parser.h"

#include "engine/core/dom/dom_char_refs.h"
#include "engine/core/dom/dom_node.h"
#include "engine/core/logger.h"

#include <gumbo.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace larch {
namespace {

std::string_view trimAsciiWhitespace(std::string_view text) {
    constexpr std::string_view kWhitespace = " \t\n\f\r";
    const size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhitespace) - first + 1);
}

// As a browser decides from "type" (or the old "language"): JavaScript, and modules, which run as
// classic scripts here. Any other type makes the element a data block that never runs.
bool isJavaScriptBlock(const DomTreeNode& script) {
    static constexpr std::string_view kJavaScriptTypes[] = {
        "application/ecmascript", "application/javascript", "application/x-ecmascript",
        "application/x-javascript", "text/ecmascript", "text/javascript", "text/javascript1.0",
        "text/javascript1.1", "text/javascript1.2", "text/javascript1.3", "text/javascript1.4",
        "text/javascript1.5", "text/jscript", "text/livescript", "text/x-ecmascript", "text/x-javascript",
        "module"};
    std::string type;
    if (const DomAttribute* attribute = script.attribute("type")) {
        if (attribute->value.empty()) return true;
        type = domLowerAscii(trimAsciiWhitespace(attribute->value));
    } else if (const DomAttribute* language = script.attribute("language"); language && !language->value.empty()) {
        type = "text/" + domLowerAscii(language->value);
    } else {
        return true;
    }
    return std::find(std::begin(kJavaScriptTypes), std::end(kJavaScriptTypes), type) != std::end(kJavaScriptTypes);
}

// Whether content at the end of the chain of open elements is read as HTML: not inside SVG or
// MathML, or at one of their points that take HTML.
bool readsHtmlAt(const std::vector<DomTreeNode*>& path) {
    enum class Space { Html, Svg, MathMl };
    Space next = Space::Html;
    for (const DomTreeNode* element : path) {
        Space own = next;
        if (next == Space::Html) own = element->hasTag(GUMBO_TAG_SVG) ? Space::Svg
                                     : element->hasTag(GUMBO_TAG_MATH) ? Space::MathMl
                                                                       : Space::Html;
        const auto encoding = [&] {
            const DomAttribute* attribute = element->attribute("encoding");
            const std::string value = attribute ? domLowerAscii(attribute->value) : std::string();
            return value == "text/html" || value == "application/xhtml+xml";
        };
        const bool takesHtml =
            own == Space::Html ||
            (own == Space::Svg && (element->hasTag(GUMBO_TAG_FOREIGNOBJECT) || element->hasTag(GUMBO_TAG_DESC) ||
                                   element->hasTag(GUMBO_TAG_TITLE))) ||
            (own == Space::MathMl && (element->hasTag(GUMBO_TAG_MI) || element->hasTag(GUMBO_TAG_MO) ||
                                      element->hasTag(GUMBO_TAG_MN) || element->hasTag(GUMBO_TAG_MS) ||
                                      element->hasTag(GUMBO_TAG_MTEXT) ||
                                      (element->hasTag(GUMBO_TAG_ANNOTATION_XML) && encoding())));
        next = takesHtml ? Space::Html : own;
    }
    return next == Space::Html;
}

// A start tag with the attributes given, each quoted; names that markup cannot carry are left out.
void appendStartTag(std::string& text, std::string_view name, const std::vector<DomAttribute>& attributes) {
    text += '<';
    text += name;
    for (const DomAttribute& attribute : attributes) {
        if (attribute.name.empty() || attribute.name.find_first_of(std::string_view(" \t\n\f\r/>=\"'<\0", 12)) !=
                                          std::string::npos)
            continue;
        text += ' ';
        text += attribute.name;
        text += "=\"";
        for (const char c : attribute.value) {
            if (c == '&') text += "&amp;";
            else if (c == '"') text += "&quot;";
            else text += c;
        }
        text += '"';
    }
    text += '>';
}

// Nodes in the order the parser meets them, which is not the tree's where content read in a table
// is put before it: a script in the table runs before that content exists.
void sortInReadingOrder(std::vector<DomTreeNode*>& nodes) {
    struct Block {
        size_t begin, end, after;  // the fostered subtree in nodes, and how many others precede it
        size_t readAt;
    };
    // Put before a table, it was read after the table began.
    // The table may be one the parser had open before (positions count only in one generation).
    std::unordered_set<const DomTreeNode*> parents;
    for (const DomTreeNode* node : nodes)
        if (node->parent) parents.insert(node->parent);
    std::unordered_set<const DomTreeNode*> fostered;
    for (const DomTreeNode* parent : parents) {
        const std::vector<std::unique_ptr<DomTreeNode>>& siblings = parent->children;
        for (size_t t = 0; t < siblings.size(); ++t) {
            const DomTreeNode& table = *siblings[t];
            if (!table.hasTag(GUMBO_TAG_TABLE)) continue;
            for (size_t k = t; k-- > 0;) {
                const DomTreeNode* before = siblings[k].get();
                if (before->generation != table.generation || before->sourceStart <= table.sourceStart) break;
                fostered.insert(before);
            }
        }
    }
    if (fostered.empty()) return;
    std::vector<DomTreeNode*> others;
    std::vector<Block> blocks;
    for (size_t i = 0; i < nodes.size();) {
        DomTreeNode* node = nodes[i];
        if (!fostered.contains(node)) {
            others.push_back(node);
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < nodes.size() && node->isAncestorOf(nodes[end])) ++end;
        blocks.push_back({i, end, others.size(), node->sourceStart});
        i = end;
    }
    if (blocks.empty()) return;
    std::vector<DomTreeNode*> sorted;
    sorted.reserve(nodes.size());
    size_t next = 0;
    const auto emit = [&](const Block& block) {
        sorted.insert(sorted.end(), nodes.begin() + static_cast<ptrdiff_t>(block.begin),
                      nodes.begin() + static_cast<ptrdiff_t>(block.end));
    };
    for (size_t j = 0; j < others.size(); ++j) {
        while (next < blocks.size() && blocks[next].after <= j && others[j]->sourceStart > blocks[next].readAt)
            emit(blocks[next++]);
        sorted.push_back(others[j]);
    }
    while (next < blocks.size()) emit(blocks[next++]);
    nodes = std::move(sorted);
}

}  // namespace

// Counts nested walks, so that an answer given while a walk is on the stack lets that walk go on
// instead of starting another.
class DomParser::WalkScope {
public:
    explicit WalkScope(DomParser& document) : document_(document) { ++document_.walking_; }
    ~WalkScope() { --document_.walking_; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    DomParser& document_;
};

DomParser* ScriptLoadContinuation::take() {
    if (answered_) return nullptr;
    answered_ = true;
    const std::shared_ptr<DomParser*> document = document_.lock();
    return document ? *document : nullptr;
}

void ScriptLoadContinuation::loaded(const std::string& url) {
    if (DomParser* document = take()) document->onScriptAnswered(serial_, &url);
}

void ScriptLoadContinuation::failed(std::string_view) {
    if (DomParser* document = take()) document->onScriptAnswered(serial_, nullptr);
}

void ScriptLoadContinuation::timedOut(std::string_view) {
    if (DomParser* document = take()) document->onScriptAnswered(serial_, nullptr);
}

const ScriptTypeTag DomParser::kTypeTag{"DomParser", &ScriptObject::kTypeTag};

DomParser::DomParser(std::unique_ptr<DomParserOwner> owner)
    : ScriptObject(kTypeTag), owner_(std::move(owner)), self_(std::make_shared<DomParser*>(this)) {}

DomParser::~DomParser() { close(); }

void DomParser::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

void DomParser::parseText(std::string_view url, std::string_view text) {
    if (parsed_ || !owner_) return;
    if (text.size() > DomLimits::kMaxTextBytes) {
        LARCH_LOGE("DomParser: page %.*s is too large (%zu bytes)", static_cast<int>(url.size()), url.data(),
                   text.size());
        return;
    }
    parsed_ = true;
    documentUrl_ = url;
    DomDocumentParse parse = parseDomDocument(text, nodeBudget_);
    root_ = std::move(parse.root);
    stream_ = std::move(parse.text);
    standardsMode_ = parse.standardsMode;
    generation_ = 1;
    if (root_) walkOrder_ = domPreorder(root_.get());
    sortInReadingOrder(walkOrder_);
    for (DomTreeNode* node : walkOrder_) node->generation = generation_;
    walk(nullptr);
}

void DomParser::start() {
    if (started_) return;
    started_ = true;
    if (!pendingScript_ || finished_) return;
    const std::string url = std::move(*pendingScript_);
    pendingScript_.reset();
    runAwaitedScript(std::move(waitingScript_), url);
    if (waiting_) return;
    spliceWrittenText();
    walk(nullptr);
}

void DomParser::close() {
    for (NativeRef<DomNode>& wrapper : wrapped_) wrapper->forget();
    wrapped_.clear();
    detached_.clear();
    walkOrder_.clear();
    writeAnchor_ = nullptr;
    waitingScript_ = {};
    stream_.clear();
    stream_.shrink_to_fit();
    insertionPoints_.clear();
    root_.reset();
    self_.reset();
    owner_.reset();
    finished_ = true;
}

void DomParser::onScriptAnswered(uint64_t serial, const std::string* loadedUrl) {
    if (serial != scriptSerial_ || !waiting_ || !owner_) return;
    NativeRef<DomNode> script = std::move(waitingScript_);
    if (loadedUrl) {
        if (!started_) {
            pendingScript_ = *loadedUrl;
            waitingScript_ = std::move(script);
            return;
        }
        runAwaitedScript(std::move(script), *loadedUrl);
        // A script it wrote, run by one of its queries, is awaited now.
        if (waiting_) return;
    }
    waiting_ = false;
    if (!loadedUrl && script && script->node()) failScript(*script.get(), false);
    spliceWrittenText();
    if (walking_ == 0) walk(nullptr);
}

void DomParser::failScript(DomNode& script, bool queued) {
    if (owner_) owner_->scriptFailed(script, queued);
    spliceWrittenText();
}

void DomParser::runAwaitedScript(NativeRef<DomNode> script, const std::string& url) {
    runLoadedScript(url);
    // A browser's "load" follows the run, before the parser goes on; what its handlers write is
    // placed as the script's own writing is.
    if (!owner_ || !script || !script->node()) return;
    owner_->scriptLoaded(*script.get());
    if (!waiting_) spliceWrittenText();
}

void DomParser::walk(const DomTreeNode* stopAfter, int stopLevel) {
    const WalkScope scope(*this);
    while (!waiting_ && owner_ && position_ < walkOrder_.size()) {
        if (stopLevel != kNoLevel) {
            // Read from the point on is the rest of the page, behind what the script wrote.
            const DomTreeNode* next = walkOrder_[position_];
            if (next->generation == generation_ && next->sourceStart >= insertionPointAt(stopLevel)) return;
        }
        DomTreeNode* node = walkOrder_[position_++];
        node->reached = true;
        wholeTreeChange();
        if (node->hasTag(GUMBO_TAG_SCRIPT) && !node->ran && root_ && root_->isAncestorOf(node)) runScript(*node);
        // A script consumes its own content, which may hold stopAfter.
        if (stopAfter && stopAfter->reached) return;
    }
    if (!stopAfter && stopLevel == kNoLevel && !waiting_ && walking_ == 1 && position_ >= walkOrder_.size())
        finish();
}

void DomParser::runScript(DomTreeNode& script) {
    script.ran = true;
    // The script's own content is parsed before it runs.
    while (position_ < walkOrder_.size() && script.isAncestorOf(walkOrder_[position_])) {
        walkOrder_[position_++]->reached = true;
        wholeTreeChange();
    }
    if (!isJavaScriptBlock(script)) return;  // data such as shader text, read by the page's scripts
    DomTreeNode* const outerAnchor = writeAnchor_;
    writeAnchor_ = &script;
    anchorPoint_ = pointAfter(script);
    if (const DomAttribute* source = script.attribute("src")) {
        // As a browser takes a URL attribute: without the blanks around it. Nothing left names no
        // script (not the page's own address): nothing is loaded and the page goes on.
        const std::string_view address = trimAsciiWhitespace(source->value);
        if (address.empty()) {
            if (DomNode* wrapper = wrapperFor(&script)) failScript(*wrapper, true);
            if (walking_ > 1) writeAnchor_ = outerAnchor;
            return;
        }
        waiting_ = true;
        if (DomNode* wrapper = wrapperFor(&script)) {
            wrapper->addPlainRef();
            waitingScript_ = NativeRef<DomNode>::adopt(wrapper);
        }
        const uint64_t serial = ++scriptSerial_;
        owner_->loadScript(std::string(address), std::make_unique<ScriptLoadContinuation>(self_, serial));
        return;  // the anchor stays with this script until its answer
    }
    // Taken first: the script may change its own element.
    std::vector<std::pair<std::string, int>> texts;
    for (const std::unique_ptr<DomTreeNode>& child : script.children) {
        if (!child->isText()) continue;
        // Past written text the parser's lines count in the stream, not in the page.
        const bool streamed = child->generation > 1 && child->generation == generation_;
        texts.emplace_back(child->text, streamed ? pageLineAt(child->sourceStart) : static_cast<int>(child->startLine));
    }
    if (!texts.empty() && script.written && !owner_->runsWrittenScriptText()) {
        const DomAttribute* id = script.attribute("id");
        const std::string name = id && !id->value.empty() ? "#" + id->value : std::string("<script>");
        LARCH_LOGW("DomParser: the script text written to %s is not run: code is not compiled from text here",
                   name.c_str());
        texts.clear();
    }
    insertionPoints_.push_back(anchorPoint_);
    if (!texts.empty()) tellScriptRuns(&script);
    for (const auto& [text, line] : texts)
        if (owner_) owner_->evaluateInline(text, documentUrl_, line);
    if (!texts.empty()) tellScriptRuns(nullptr);
    spliceWrittenText();
    popInsertionPoint();
    if (walking_ > 1) writeAnchor_ = outerAnchor;
}

void DomParser::runLoadedScript(const std::string& url) {
    // No longer waiting while it runs: its queries parse and walk what it writes, as an inline
    // script's do.
    waiting_ = false;
    insertionPoints_.push_back(anchorPoint_);
    runScriptFile(url, writeAnchor_);
    // A script it wrote, run by one of its queries, is awaited: the text waits for that one.
    if (!waiting_) spliceWrittenText();
    popInsertionPoint();
}

void DomParser::popInsertionPoint() {
    // Text written after the script, from outside any script, goes after what it wrote, unless the
    // walk now waits for a script it wrote.
    if (!waiting_) anchorPoint_ = insertionPoints_.back();
    insertionPoints_.pop_back();
}

void DomParser::runScriptFile(const std::string& url, DomTreeNode* script) {
    writeAnchor_ = script;
    tellScriptRuns(script);
    if (owner_) owner_->runScriptFile(url);
    tellScriptRuns(nullptr);
}

void DomParser::tellScriptRuns(DomTreeNode* script) {
    if (owner_) owner_->scriptRuns(script ? wrapperFor(script) : nullptr);
}

void DomParser::write(std::string_view text) {
    LARCH_LOGI("write:> (%.*s)", static_cast<int>(text.size()), text.data());
    if (finished_) return;  // the walked page is never parsed again
    if (pendingWrite_.size() + text.size() > DomLimits::kMaxTextBytes) {
        // What fits is kept, ending on a whole character.
        size_t fits = DomLimits::kMaxTextBytes - pendingWrite_.size();
        while (fits > 0 && (static_cast<unsigned char>(text[fits]) & 0xC0) == 0x80) --fits;
        LARCH_LOGW("DomParser: written text beyond %zu bytes is dropped (%zu of %zu bytes written at once kept)",
                   DomLimits::kMaxTextBytes, fits, text.size());
        text = text.substr(0, fits);
        if (text.empty()) return;
    }
    pendingWrite_.append(text);
    hasPendingWrite_ = true;
}

void DomParser::spliceWrittenText() {
    if (!streamWrittenText()) spliceWrittenFragment();
}

size_t DomParser::pointAfter(const DomTreeNode& script) const {
    if (!streaming_ || script.generation != generation_ || script.sourceClose < script.sourceStart ||
        script.sourceClose > stream_.size())
        return kNoPoint;
    const size_t close = script.sourceClose;
    if (stream_.compare(close, 2, "</") != 0) return close;  // closed by the end of the text
    const size_t end = stream_.find('>', close);
    return end == std::string::npos ? stream_.size() : end + 1;
}

int DomParser::pageLineAt(size_t offset) {
    if (offset <= restStart_) return restLine_;
    offset = std::min(offset, stream_.size());
    if (offset < lineCursor_ || lineCursor_ < restStart_) {
        lineCursor_ = restStart_;
        lineAtCursor_ = restLine_;
    }
    lineAtCursor_ += static_cast<int>(std::count(stream_.begin() + static_cast<ptrdiff_t>(lineCursor_),
                                                 stream_.begin() + static_cast<ptrdiff_t>(offset), '\n'));
    lineCursor_ = offset;
    return lineAtCursor_;
}

bool DomParser::streamWrittenText() {
    wholeTreeChange();
    const size_t point = insertionPoint();
    if (!hasPendingWrite_ || finished_ || !streaming_ || !root_ || point == kNoPoint || point > stream_.size())
        return false;
    // The elements open where the parser stands: those it met before the point and closes at or
    // after it, among those walked (a formatting element the parser made again further on keeps
    // the place of the first).
    std::vector<DomTreeNode*> path{root_.get()};
    for (bool deeper = root_->generation == generation_; deeper;) {
        deeper = false;
        const DomTreeNode& parent = *path.back();
        for (auto child = parent.children.rbegin(); child != parent.children.rend(); ++child) {
            DomTreeNode* node = child->get();
            if (node->isElement() && node->reached && node->generation == generation_ && node->sourceStart < point &&
                node->sourceClose >= point) {
                path.push_back(node);
                deeper = path.size() < static_cast<size_t>(DomLimits::kMaxDepth);
                break;
            }
        }
    }
    if (path.size() > 1 && !path[1]->hasTag(GUMBO_TAG_HEAD) && !path[1]->hasTag(GUMBO_TAG_BODY)) return false;
    std::string text = standardsMode_ ? "<!DOCTYPE html>" : "";
    std::vector<DomOpenElement> open;
    std::vector<DomTreeNode*> real;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i == 1 && path[1]->hasTag(GUMBO_TAG_BODY)) {
            // The head, closed before the body opened.
            DomTreeNode* head = nullptr;
            for (const std::unique_ptr<DomTreeNode>& child : root_->children)
                if (child->hasTag(GUMBO_TAG_HEAD)) head = child.get();
            open.push_back({nullptr, text.size(), 2});
            real.push_back(head);
            text += "<head></head>";
        }
        open.push_back({nullptr, text.size(), static_cast<int>(i + 1)});
        real.push_back(path[i]);
        // Below the body, attributes can change how content is read (an annotation-xml's encoding)
        // and go with a formatting element the parser makes again.
        appendStartTag(text, domElementName(*path[i]), i >= 2 ? path[i]->attributes : std::vector<DomAttribute>{});
    }
    // Formatting elements closed without their end tag, which the next content makes again, are
    // opened and closed at once inside an element left out of the tree.
    size_t heldOffset = kNoPoint;
    if (path.size() >= 2 && path[1]->hasTag(GUMBO_TAG_BODY) && readsHtmlAt(path)) {
        const std::vector<DomFormattingElement> closed =
            domFormattingToMakeAgain(std::string_view(stream_).substr(0, point));
        if (!closed.empty()) {
            heldOffset = text.size();
            text += "<span>";
            for (const DomFormattingElement& element : closed) appendStartTag(text, element.name, element.attributes);
            text += "</span>";
        }
    }
    const size_t headLength = text.size();
    // Numeric references past Unicode are written out as the page's were.
    const std::optional<std::string> rewritten = domReplaceOverflowingReferences(pendingWrite_);
    const std::string_view written = rewritten ? std::string_view(*rewritten) : std::string_view(pendingWrite_);
    const size_t restStart = headLength + written.size();
    // The written text is read once either way (and is capped as written); what is read again is
    // the head and the rest of the page.
    const size_t readAgain = headLength + (stream_.size() - point);
    if (readAgain > DomLimits::kMaxStreamBytes || reparsedBytes_ + readAgain > DomLimits::kMaxReparsedBytes) {
        LARCH_LOGW("DomParser: written text is parsed apart from the page: reading the rest of the page again "
                   "passes %zu bytes",
                   readAgain > DomLimits::kMaxStreamBytes ? DomLimits::kMaxStreamBytes : DomLimits::kMaxReparsedBytes);
        return false;
    }
    text += written;
    text.append(stream_, point, std::string::npos);
    reparsedBytes_ += readAgain;

    // What was not walked yet is read again: its nodes go, and give their budget back.
    std::unordered_set<const DomTreeNode*> unwalked(walkOrder_.begin() + static_cast<ptrdiff_t>(position_),
                                                     walkOrder_.end());
    std::vector<DomTreeNode*> dropped;
    std::unordered_set<const DomTreeNode*> goneNodes;
    for (size_t i = position_; i < walkOrder_.size(); ++i) {
        DomTreeNode* node = walkOrder_[i];
        if (node->parent && unwalked.contains(node->parent)) continue;
        dropped.push_back(node);
        for (const DomTreeNode* below : domPreorder(node)) goneNodes.insert(below);
    }
    const size_t droppedCount = goneNodes.size();
    for (const DomTreeNode* node : real)
        if (goneNodes.contains(node)) return false;
    // Parsed into holders first, so that a parse that fails changes nothing.
    std::vector<std::unique_ptr<DomTreeNode>> holders;
    for (DomOpenElement& entry : open) {
        holders.push_back(std::make_unique<DomTreeNode>(DomTreeNode::Kind::Element));
        entry.target = holders.back().get();
    }
    size_t budget = nodeBudget_ + droppedCount;
    std::vector<DomTreeNode*> added;
    if (!parseDomContinuation(text, headLength, open, heldOffset, budget, added)) return false;

    const std::unordered_set<const DomTreeNode*> gone(dropped.begin(), dropped.end());
    std::unordered_set<DomTreeNode*> parents;
    for (DomTreeNode* node : dropped) {
        if (node->parent) parents.insert(node->parent);
        else detached_.erase(node);
    }
    for (DomTreeNode* parent : parents)
        std::erase_if(parent->children, [&](const std::unique_ptr<DomTreeNode>& child) { return gone.contains(child.get()); });
    nodeBudget_ = budget;
    pendingWrite_.clear();
    hasPendingWrite_ = false;
    for (size_t i = 0; i < open.size(); ++i) {
        DomTreeNode* target = real[i];
        DomTreeNode& holder = *holders[i];
        if (!target) continue;  // a page without head: nothing goes there
        target->sourceStart = holder.sourceStart;
        target->sourceClose = holder.sourceClose;
        target->generation = generation_ + 1;
        for (DomAttribute& attribute : holder.attributes)
            if (!target->attribute(attribute.name)) target->attributes.push_back(std::move(attribute));
        // What the parse put before an open child (out of a table, before it) goes before it.
        size_t placed = 0;
        for (size_t j = i + 1; j < open.size(); ++j) {
            if (!real[j] || real[j]->parent != target) continue;
            const size_t end = std::min(open[j].precededBy, holder.children.size());
            const ptrdiff_t at = target->indexOf(real[j]);
            if (end <= placed || at < 0) continue;
            for (size_t k = placed; k < end; ++k) holder.children[k]->parent = target;
            target->children.insert(target->children.begin() + at,
                                    std::make_move_iterator(holder.children.begin() + static_cast<ptrdiff_t>(placed)),
                                    std::make_move_iterator(holder.children.begin() + static_cast<ptrdiff_t>(end)));
            placed = end;
        }
        for (size_t k = placed; k < holder.children.size(); ++k) {
            holder.children[k]->parent = target;
            target->children.push_back(std::move(holder.children[k]));
        }
        holder.children.clear();
    }
    // Positions at or after the point move behind the written text; those before it were read.
    const auto moved = [&](size_t at) { return at == kNoPoint || at < point ? kNoPoint : at - point + restStart; };
    for (size_t& at : insertionPoints_) at = moved(at);
    anchorPoint_ = moved(anchorPoint_);
    std::vector<std::pair<size_t, size_t>> ranges{{headLength, restStart}};
    for (const auto& [begin, end] : writtenRanges_)
        if (end > point) ranges.emplace_back(std::max(begin, point) - point + restStart, end - point + restStart);
    writtenRanges_ = std::move(ranges);
    restLine_ = pageLineAt(point);
    restStart_ = restStart;
    lineCursor_ = restStart;
    lineAtCursor_ = restLine_;
    stream_ = std::move(text);
    ++generation_;
    for (DomTreeNode* node : added) {
        node->generation = generation_;
        for (const auto& [begin, end] : writtenRanges_)
            if (node->sourceStart >= begin && node->sourceStart < end) node->written = true;
    }
    sortInReadingOrder(added);
    walkOrder_.resize(position_);
    walkOrder_.insert(walkOrder_.end(), added.begin(), added.end());
    return true;
}

const DomTreeNode* DomParser::spliceWrittenFragment() {
    wholeTreeChange();
    if (!hasPendingWrite_ || !writeAnchor_ || finished_) return nullptr;
    // From here on written text is parsed apart; nodes the walk stops at must not be parsed again.
    streaming_ = false;
    const std::string text = std::move(pendingWrite_);
    pendingWrite_.clear();
    hasPendingWrite_ = false;
    DomTreeNode* parent = writeAnchor_->parent;
    if (!parent) {
        LARCH_LOGW("DomParser: written text dropped, its script is no longer in the page");
        return nullptr;
    }
    // Markup written in the head goes where a page's body content would.
    const int context = parent->tag == GUMBO_TAG_HTML || parent->tag == GUMBO_TAG_HEAD ? GUMBO_TAG_BODY : parent->tag;
    DomNodeList nodes = parseDomFragment(text, context, nodeBudget_);
    if (nodes.empty()) return nullptr;
    std::vector<DomTreeNode*> order;
    for (const std::unique_ptr<DomTreeNode>& node : nodes) {
        const std::vector<DomTreeNode*> subtree = domPreorder(node.get());
        for (DomTreeNode* written : subtree) written->written = true;
        order.insert(order.end(), subtree.begin(), subtree.end());
        node->parent = parent;
    }
    DomTreeNode* const last = nodes.back().get();
    const ptrdiff_t at = parent->indexOf(writeAnchor_) + 1;
    parent->children.insert(parent->children.begin() + at, std::make_move_iterator(nodes.begin()),
                            std::make_move_iterator(nodes.end()));
    writeAnchor_ = last;
    walkOrder_.insert(walkOrder_.begin() + static_cast<ptrdiff_t>(position_), order.begin(), order.end());
    joinFollowingText(*last);
    return order.back();
}

void DomParser::joinFollowingText(DomTreeNode& written) {
    wholeTreeChange();
    DomTreeNode* parent = written.parent;
    if (!written.isText() || !parent) return;
    const size_t next = static_cast<size_t>(parent->indexOf(&written)) + 1;
    if (next >= parent->children.size()) return;
    DomTreeNode& page = *parent->children[next];
    // The tree keeps blank text among its other nodes; a comment is never blank.
    const bool text = page.isText() ||
                      (page.kind == DomTreeNode::Kind::Other &&
                       page.text.find_first_not_of(" \t\n\f\r") == std::string::npos && !page.text.empty());
    if (!text || page.reached || page.wrapper) return;
    written.text += page.text;
    std::erase(walkOrder_, &page);
    parent->children.erase(parent->children.begin() + static_cast<ptrdiff_t>(next));
    ++nodeBudget_;
}

void DomParser::settle() {
    // Scripts that write scripts that query nest walks; past the cap the text waits for the walk
    // already under way.
    if (!hasPendingWrite_ || walking_ >= DomLimits::kMaxNestedWalks) return;
    // The walk goes up to the end of the written text; the rest of the page waits.
    if (streamWrittenText()) walk(nullptr, static_cast<int>(insertionPoints_.size()) - 1);
    else if (const DomTreeNode* last = spliceWrittenFragment()) walk(last);
}

void DomParser::finish() {
    finished_ = true;
    pendingWrite_.clear();
    hasPendingWrite_ = false;
    writeAnchor_ = nullptr;
    walkOrder_.clear();
    walkOrder_.shrink_to_fit();
    position_ = 0;
    stream_.clear();
    stream_.shrink_to_fit();
    writtenRanges_.clear();
    owner_->documentComplete();
}

}  // namespace larch
