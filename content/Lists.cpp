/*
 * Writes a list as a viewport window plus a scroller, or a selector form, and builds it through
 * chained calls. Element puts each element into both the clipping window and the ordered element
 * table, so the two stay in step. Extra adds only beside the window. WriteBody reads these vectors
 * when the package is written, so every element must be added before then.
 */
#include "content/Lists.h"

#include "tools/packwriter/ComponentWriter.h"

namespace bundle {

using namespace packwriter;

void ListNode::WriteBody(PackageWriter& w, WriteContext& context) const {
    ViewportForm v;
    v.children.push_back(RefTo(mWindow, context));
    for (const Obj& extra : mExtras) {
        v.children.push_back(RefTo(extra, context));
    }
    ScrollerForm s;
    s.window = RefTo(mWindow, context);
    s.vertical = mVertical;
    const int32_t count = static_cast<int32_t>(mElements.size());
    // A size of 0 or one below the element count falls back to the count, and an empty list still
    // gets 1. For example, mMax 0 with 5 elements gives 5, mMax 8 with 5 gives 8, and mMax 0 with
    // none gives 1.
    s.maxElements = mMax > count ? mMax : (count > 0 ? count : 1);
    for (const Obj& element : mElements) {
        s.elements.push_back(RefTo(element, context));
    }
    const ComponentForm c{mBox.x, mBox.y, mBox.width, mBox.height, mVisible, mPassThrough};
    // Selector lists get a default SelectorForm beside the same component, viewport and scroller
    // forms.
    if (mSelector) {
        WriteSelector(w, c, v, s, SelectorForm{});
    } else {
        WriteScroller(w, c, v, s);
    }
}

std::shared_ptr<ListNode> ListNode::Element(Obj element) {
    mWindow->Add(element);
    mElements.push_back(std::move(element));
    // shared_from_this needs the node to be owned by a shared_ptr, which List arranges with
    // make_shared, so that calls can be chained on the result.
    return std::static_pointer_cast<ListNode>(shared_from_this());
}

std::shared_ptr<ListNode> ListNode::Extra(Obj child) {
    mExtras.push_back(std::move(child));
    return std::static_pointer_cast<ListNode>(shared_from_this());
}

std::shared_ptr<ListNode> List(Box box, bool selector, bool vertical, int32_t maxElements) {
    return std::make_shared<ListNode>(box, selector, vertical, maxElements);
}

} // namespace bundle
