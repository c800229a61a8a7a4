#pragma once

#include <cstdint>

#include "game/BaseController.h"

class BaseScene;
class Controllable;
class SceneStack;
class Shape;
class SharedResourcesHandler;
class Viewport;

// Moves scenes on and off the screen, one step per tick of the global time, and only while a
// transition runs (its driver, a Controllable, is in the global time from the start of a
// transition to the tick the incoming scene becomes active). A transition from A to B: A
// closes (6 active, 7 closing animations, 8 unloading started with the loading indicator, 2
// saving until SaveFiles(1) is done, 9 closed); B loads (0: the shared packages and B's
// package, in the game library's immediate mode; 1 until loaded; 2 until SaveFiles(0) is
// done; 4); B's view is built, A is unloaded and released, B initialises and opens (5); 15
// ticks after B's opening animations end B is active (6) and takes the focus. A game scene
// has A and the shared menu packages released before its own package loads. Pen input is off
// from the start of a transition; from the tick B's opening animations have ended (B stands
// drawn in its final layout) strokes are held and reach B when it takes the focus, so that a
// touch on what B shows is not lost in those 15 ticks (a touch made earlier is dropped).
//
// Requests made while a transition runs wait as the queued scene (only the latest waits; the
// one it replaces is released). The controller holds one reference on each scene it keeps
// (incoming, outgoing, current, queued). Every scene view is attached into a container that
// covers the display; a black backdrop lies behind everything on the application object.
//
// Beyond the plain machine:
// - a request for the scene that is already on screen (or one that is still closing) reloads
//   it: it closes, is unloaded, and loads again as the incoming scene;
// - the display size is captured again when the view is built and the container resized to
//   it and attached before the scene becomes active, so a rotation never leaves the screen
//   blank;
// - a scene that cannot be loaded (its HasLoadFailed: its own package, or any other it waits
//   for, refused or damaged) is abandoned: it is unloaded and taken off the scene stack, and
//   the run ends with status 1 and a message naming the screen and the game library, since a
//   damaged library leaves no screen that is sure to load.
// After Terminate every request is ignored. Main thread only.
class SceneTransitionController : public BaseController {
public:
    enum State : int32_t {
        kNotLoaded = 0,
        kLoading = 1,
        kSaving = 2,
        kLoaded = 4,
        kOpening = 5,
        kActive = 6,
        kClosing = 7,
        kUnloadingStarted = 8,
        kClosed = 9,
    };
    static constexpr int32_t kOpeningTicks = 15;

    // Told of every change of a scene's transition state, in order.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void OnStateChange(BaseScene* scene, int32_t from, int32_t to) = 0;
    };

    SceneTransitionController();
    ~SceneTransitionController() override;

    void EnqueueTransition(BaseScene* scene);
    // Starts a transition at once: the incoming scene, and the outgoing one or null.
    void StartTransition(BaseScene* incoming, BaseScene* outgoing);
    void OnTime(int32_t total, int32_t elapsed) override;
    // Unregisters the driver, unloads and releases every scene held, unloads the shared
    // packages, and ignores every later request.
    void Terminate();

    BaseScene* GetCurrentScene() const { return mCurrent; }
    BaseScene* GetIncomingScene() const { return mIncoming; }
    BaseScene* GetOutgoingScene() const { return mOutgoing; }
    BaseScene* GetQueuedScene() const { return mQueued; }
    bool IsLeaving() const { return mLeaving; }
    bool IsTerminated() const { return mTerminated; }
    int32_t GetOpeningTicks() const { return mOpeningTicks; }
    Controllable* GetDriver() const { return mDriver; }
    Viewport* GetContainer() const { return mContainer; }
    Shape* GetBackdrop() const { return mBackdrop; }
    SharedResourcesHandler* GetSharedResources() const { return mShared; }

    // The stack a scene that cannot be loaded is taken off (not owned; null: none).
    void SetSceneStack(SceneStack* stack) { mStack = stack; }
    // Not owned; null: none.
    void SetObserver(Observer* observer) { mObserver = observer; }

private:
    void SetState(BaseScene* scene, int32_t state);
    void StepLeaving();
    void StepIncoming();
    // State 0 of the incoming scene: the shared packages and the scene's own, at once.
    void StartLoading();
    void BuildView();
    void FinishOpening();
    // The queued scene replaces the incoming one once the outgoing scene has closed.
    void TakeQueued();
    // Detaches a scene's view and, when it was loaded, unloads it and deletes its view.
    void UnloadScene(BaseScene* scene);
    void ReleaseOutgoing();
    void AbandonIncoming();
    void AttachContainer();
    void FitToDisplay();

    Controllable* mDriver = nullptr;
    BaseScene* mIncoming = nullptr;
    BaseScene* mOutgoing = nullptr;
    bool mLeaving = false;
    BaseScene* mCurrent = nullptr;
    BaseScene* mQueued = nullptr;
    SharedResourcesHandler* mShared = nullptr;
    bool mTerminated = false;
    int32_t mOpeningTicks = 0;
    Viewport* mContainer = nullptr;
    int16_t mCapturedWidth = 0;
    int16_t mCapturedHeight = 0;
    Shape* mBackdrop = nullptr;
    SceneStack* mStack = nullptr;
    Observer* mObserver = nullptr;
};
