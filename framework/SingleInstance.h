#pragma once

// The one live instance of a class that the program creates once and reaches from anywhere:
// the constructor records the object, the destructor forgets it, and Get() answers it (null
// while none lives). Creating a second instance makes Get() answer the newer one; destroying
// an instance that is not the recorded one changes nothing. Main thread only.
//
//   class Registry : public SingleInstance<Registry> { ... };
//   Registry::Get()->...
template <class T> class SingleInstance {
public:
    static T* Get() { return static_cast<T*>(sInstance); }

protected:
    SingleInstance() { sInstance = this; }
    ~SingleInstance() {
        if (sInstance == this) {
            sInstance = nullptr;
        }
    }
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

private:
    static inline SingleInstance* sInstance = nullptr;
};
