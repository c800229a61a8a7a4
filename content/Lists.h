#pragma once

// Lists of the settings and tour screens as their readers take them: a scroller (or a
// selector, a scroller with a selected index) whose child 0 is its window, a clipping content
// viewport holding the elements, and whose element table lists those elements in order.
//
//   auto list = List({0, 80, 320, 300}, /*selector=*/false);
//   list->Element(Selection(...));      // goes into the window and the element table
//   p.Add(list);

#include <functional>
#include <memory>
#include <vector>

#include "tools/bundle/Objects.h"

namespace bundle {

class ListNode : public ComponentNode {
public:
    ListNode(Box box, bool selector, bool vertical, int32_t maxElements)
        : ComponentNode(box), mSelector(selector), mVertical(vertical), mMax(maxElements),
          mWindow(Viewport({0, 0, box.width, box.height})->Clip()) {}
    int Type() const override { return mSelector ? 96 : 98; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override;
    // Adds an element inside the window.
    std::shared_ptr<ListNode> Element(Obj element);
    // Adds a component beside the window (drawn over the list, not an element).
    std::shared_ptr<ListNode> Extra(Obj child);
    const std::shared_ptr<ViewportNode>& Window() const { return mWindow; }

private:
    bool mSelector;
    bool mVertical;
    int32_t mMax;
    std::shared_ptr<ViewportNode> mWindow;
    std::vector<Obj> mElements;
    std::vector<Obj> mExtras;
};

// An object of any type whose body a function writes (objects the helpers of
// tools/bundle/Objects.h do not make: scene nodes, node animations, tracks given as entries).
class WrittenNode : public Node {
public:
    using Body = std::function<void(PackageWriter&, WriteContext&)>;
    WrittenNode(int type, Body body) : mType(type), mBody(std::move(body)) {}
    int Type() const override { return mType; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override { mBody(w, context); }

private:
    int mType;
    Body mBody;
};
inline Obj Written(int type, WrittenNode::Body body) {
    return std::make_shared<WrittenNode>(type, std::move(body));
}

// A list whose window covers the whole box. `maxElements` 0 means the element count.
std::shared_ptr<ListNode> List(Box box, bool selector, bool vertical = true,
                               int32_t maxElements = 0);

} // namespace bundle
