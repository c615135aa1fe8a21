// The native display-list renderer as scripts drive it: the display list and the GL renderer (one
// of each per process), and the operations behind the nr functions. Main thread only. Before
// nrInit every operation but the text queries logs one WARNING and does nothing; the script objects
// made meanwhile already own their native objects and ids, which nrInit keeps.
#pragma once

#include "engine/render2d/displaylist/geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larch {

class DisplayList;
class DisplayNode;
class OpenGLRenderer;
class TextFieldNode;

class NativeRender {
public:
    // The process-wide pair; empty until init.
    static NativeRender& instance();

    NativeRender() = default;
    ~NativeRender();
    NativeRender(const NativeRender&) = delete;
    NativeRender& operator=(const NativeRender&) = delete;

    // Tells the FPS board; then, the first time, the renderer initialised on the current GL state
    // when there is one, and releases wait for the end of a frame from then on. The pair is the one
    // the objects made before were given (or a new one). A later call keeps the pair and every object.
    void init();
    // The display list (its pending releases flushed) and the renderer deleted; the custom fonts go
    // with the display list, and the next object or nrInit starts a pair with empty id tables.
    void shutdown();

    // The pair once nrInit ran; null before.
    DisplayList* displayList() const { return initialized_ ? displayList_.get() : nullptr; }
    OpenGLRenderer* renderer() const { return initialized_ ? renderer_.get() : nullptr; }
    // Where the script objects' native objects live, made on first need, so that an object made
    // before nrInit has its id at once; no GL work is done for it until nrInit.
    DisplayList& objectList();
    OpenGLRenderer& objectRenderer();
    // The list that `renderer` draws from when it is the live pair's renderer, else null.
    DisplayList* listOf(const OpenGLRenderer& renderer) const {
        return renderer_.get() == &renderer ? displayList_.get() : nullptr;
    }

    void resize(float width, float height);
    void update(std::span<const int32_t> words);
    void updateCallbackList(float elapsedMs);
    void customRender();
    void renderDisplayObject(int32_t id, float scale, bool useOffset, float offsetX, float offsetY);
    void renderDisplayObject2(int32_t id, float x, float y);
    void sendTextFieldData(int32_t id, std::string_view text);
    // "X,Y" in fixed notation with six decimals; "0,0" for an id that names no node.
    std::string localToGlobal(int32_t id, float x, float y);
    std::string globalToLocal(int32_t id, float x, float y);
    void getPixels(int32_t x, int32_t y, int32_t width, int32_t height, std::span<uint8_t> out);
    void activeBuffer(int32_t id, int32_t width, int32_t height);
    int32_t addCustomImageData(std::span<const uint8_t> data, int32_t width, int32_t height, int32_t level,
                               int32_t format);
    void setCustomFont(const std::string& name, const std::string& path);
    // −1 without a display list (logged) or for an id that names no text field.
    float getTextFieldWidth(int32_t id);
    float getTextFieldHeight(int32_t id);
    float getTextWidth(int32_t id);
    float getTextHeight(int32_t id);

private:
    // False (one WARNING naming the function) before init.
    bool ready(const char* function) const;
    void makePair();
    // begin, clear, the tree under node with the matrix, end.
    void renderFrame(DisplayNode& node, const Matrix2D& matrix);
    // The text field of the id for a text query, or null (a WARNING without a display list).
    TextFieldNode* textField(const char* function, int32_t id) const;
    // The same, laid out first when its layout is stale.
    TextFieldNode* laidOutTextField(const char* function, int32_t id);

    std::unique_ptr<DisplayList> displayList_;
    std::unique_ptr<OpenGLRenderer> renderer_;
    int passes_ = 0;  // particle passes running
    std::vector<std::unique_ptr<DisplayList>> retiredLists_;
    std::vector<std::unique_ptr<OpenGLRenderer>> retiredRenderers_;
    bool initialized_ = false;  // nrInit ran on this pair
};

// Hands a tree to the renderer's traversal with the matrix applied first.
void renderNodeTree(OpenGLRenderer& renderer, DisplayNode& node, const Matrix2D& matrix);

}  // namespace larch
