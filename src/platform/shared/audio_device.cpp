// audio_device.cpp -- the audio device on every backend: the virtual device
// that tests and tools drive by hand, or the backend's real one.
#include <atomic>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {

// A device either wraps a backend device or, when real is null, is virtual. A virtual device's
// position is only what SetVirtualAudioPosition or AudioReset stores, and AudioPlayLoop and
// SetAudioRefill skip it.
struct AudioDevice {
    backend::RealAudio* real;  // null for the virtual device
    std::atomic<uint64_t> virtualPosition;
};

namespace {

// Read only by OpenAudio, so switching it affects devices opened afterwards, not any already open.
bool gUseVirtual = false;

}  // namespace

void SelectVirtualAudio(bool useVirtual) { gUseVirtual = useVirtual; }

AudioDevice* OpenAudio(uint32_t rate) {
    backend::RealAudio* real = nullptr;
    if (!gUseVirtual) {
        real = backend::OpenRealAudio(rate);
        // When the backend cannot open a device, no AudioDevice is made.
        if (!real) return nullptr;
    }
    AudioDevice* device = new AudioDevice();
    device->real = real;
    device->virtualPosition = 0;
    return device;
}

void AudioPlayLoop(AudioDevice* device, const void* buffer, uint32_t bytes) {
    if (device && device->real) backend::RealAudioPlayLoop(device->real, buffer, bytes);
}

uint64_t AudioPosition(AudioDevice* device) {
    if (!device) return 0;
    // The acquire pairs with the release stores in SetVirtualAudioPosition and AudioReset, so a
    // position stored on one thread is seen on another.
    if (!device->real) return device->virtualPosition.load(std::memory_order_acquire);
    return backend::RealAudioPosition(device->real);
}

void AudioReset(AudioDevice* device) {
    if (!device) return;
    // Cleared for real devices too; there the value is never read.
    device->virtualPosition.store(0, std::memory_order_release);
    if (device->real) backend::RealAudioReset(device->real);
}

void AudioClose(AudioDevice* device) {
    if (!device) return;
    if (device->real) backend::RealAudioClose(device->real);
    delete device;
}

void SetAudioRefill(AudioDevice* device, void (*refill)()) {
    if (device && device->real) backend::RealAudioSetRefill(device->real, refill);
}

void SetVirtualAudioPosition(AudioDevice* device, uint64_t bytes) {
    if (device && !device->real) device->virtualPosition.store(bytes, std::memory_order_release);
}

}  // namespace platform
