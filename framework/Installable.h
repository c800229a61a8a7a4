#pragma once

// A service of which the program may install its own implementation: Get() answers the
// installed object, or a built-in default of the base class itself while none is installed.
// The installed object is not owned. Main thread only.
//
//   class Services : public Installable<Services> { virtual bool IsThere() { return false; } };
//   Services::Install(&mine);   ...   Services::Get()->IsThere();
template <class T> class Installable {
public:
    static T* Get() { return sInstalled != nullptr ? sInstalled : &BuiltIn(); }
    // Installs an implementation (null restores the built-in one); returns the previous one.
    static T* Install(T* installed) {
        T* previous = sInstalled;
        sInstalled = installed;
        return previous;
    }

private:
    static T& BuiltIn() {
        static T builtIn;
        return builtIn;
    }
    static inline T* sInstalled = nullptr;
};
