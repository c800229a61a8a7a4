#pragma once

class Component;
class Viewport;

// What components need of the root of their tree (the application): the redraw flag,
// the keyboard focus and the pen capture. The application implements it and installs
// itself for as long as it lives; without a host, invalidation and focus requests do
// nothing and no tree counts as attached.
class ComponentHost {
public:
    // The root component of the application's tree.
    virtual Viewport* GetRootComponent() = 0;
    // Sets the redraw flag: the next frame is rendered.
    virtual void RequestRedraw() = 0;
    virtual bool IsRedrawNeeded() const = 0;
    // Clears the redraw flag after a rendered frame.
    virtual void ClearRedrawRequest() = 0;
    virtual Component* GetCurrentFocus() const = 0;
    virtual void SetCurrentFocus(Component* target) = 0;
    // The component that holds the pen capture (the root when nobody else does).
    virtual Component* GetPenCapture() const = 0;
    virtual void SetPenCapture(Component* component) = 0;

protected:
    ~ComponentHost() = default;
};

ComponentHost* GetComponentHost();
// Installs the host (null removes it); returns the previous one.
ComponentHost* SetComponentHost(ComponentHost* host);
