#include "online/DRXHandlerFactory.h"

#include "online/DRXDefaultHandler.h"

IDRXHandler* DRXHandlerFactory::Create(int32_t) {
    return new DRXDefaultHandler();
}
