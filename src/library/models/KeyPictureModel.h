#pragma once
// The key picture of the code searches without its drawing: the keys on a grid of four columns,
// the active and pressed key, hit tests, the marked keys, the confirmed-key list and the frame
// counter of the wave animation shown over a pressed key. The widget draws what this holds and
// runs the 200 ms timer that calls flashTick.

#include "library/models/SearchKeys.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::library {

struct KeyRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const KeyRect&) const = default;
};

struct KeyPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const KeyPoint&) const = default;
};

class KeyPictureModel {
  public:
    static constexpr std::int32_t kFlashIntervalMs = 200;
    static constexpr std::int32_t kLastFlashFrame = 5;
    static constexpr std::int32_t kRowHeight = 38;
    static constexpr std::int32_t kTopRowCentre = 37;
    static constexpr std::int32_t kPlainKeyWidth = 68;
    static constexpr std::int32_t kPlainKeyHeight = 58;

    // What a flash tick asks the widget to show.
    enum class FlashStep : std::uint8_t { None, Frame, Plain };

    // The control's size; the grid columns follow the width.
    void setSize(std::int32_t width, std::int32_t height);
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    // The key picture's size; none = keys are the plain 68 x 58 boxes.
    void setButtonSize(std::optional<KeyPoint> size) { buttonSize_ = size; }
    std::optional<KeyPoint> buttonSize() const { return buttonSize_; }

    void clearKeys();
    void addKey(KeyPoint position, std::string_view name, std::int32_t keyId);
    std::int32_t keyCount() const { return static_cast<std::int32_t>(keys_.size()); }
    const PictureKey& key(std::int32_t i) const { return keys_[static_cast<std::size_t>(i)]; }
    KeyPoint keyPosition(std::int32_t i) const;
    // The height that shows every row.
    std::int32_t fitHeight() const;

    std::int32_t active() const { return active_; }
    bool hasActive() const { return validIndex(active_); }
    void setActive(std::int32_t i);
    bool pressed() const { return pressed_; }
    // True when the picture must be drawn again.
    bool setPressed(bool value);
    bool editMode() const { return editMode_; }
    bool setEditMode(bool value);
    void setShowRushing(bool value) { showRushing_ = value; }

    bool keyChecked(std::int32_t i) const;
    // True when it changed (the picture is drawn again).
    bool setKeyChecked(std::int32_t i, bool value);
    SearchKeyCode keyCode(std::int32_t i) const;
    void setKeyCode(std::int32_t i, const SearchKeyCode& code);
    std::string keyName(std::int32_t i) const;
    std::int32_t keyId(std::int32_t i) const;
    std::string activeKeyName() const;
    // First key of that name, case ignored; -1 when none.
    std::int32_t indexOfKeyName(std::string_view name) const;
    void clearKeyCodes();

    // Confirmed keys.
    void checkActiveKey();
    void uncheckActiveKey();
    bool isKeyInCheckedList(const PictureKey& key) const;
    void updateCheckedFlags();
    void clearChecked();
    std::int32_t checkedCount() const { return static_cast<std::int32_t>(checked_.size()); }
    const std::vector<CheckedKey>& checkedKeys() const { return checked_; }

    KeyRect keyRect(std::int32_t i) const;
    // The first key whose rectangle holds the point; -1 when none.
    std::int32_t hitTest(KeyPoint point) const;
    // Where the key is drawn: 2 px right and down while it is pressed and animated.
    KeyPoint drawOffset(std::int32_t i) const;

    // A press outside edit mode: the key hit (-1 = nothing happens), and whether the wave runs.
    struct Press {
        std::int32_t key = -1;
        bool flash = false;
    };
    Press mouseDown(KeyPoint point);
    void mouseUp() { setPressed(false); }
    // Edit mode: the key under the point becomes active and its drag begins.
    void editMouseDown(KeyPoint point);
    // Edit mode with the left button down: the active key follows; snap unless free. The new
    // position, or none when no key is active.
    std::optional<KeyPoint> drag(KeyPoint point, bool free);
    KeyPoint snapToGrid(KeyPoint point) const;

    // The wave animation: a frame counter that runs while the timer does.
    bool flashRunning() const { return flashRunning_; }
    std::int32_t flashFrame() const { return flashFrame_; }
    void startFlash();
    void restartFlash();
    void stopFlash();
    // One timer tick: Frame = draw flashFrame() - 1 (the frame just counted), Plain = the plain
    // picture and the timer stops, None = nothing to draw.
    FlashStep flashTick();
    // Radius of the middle arc of a frame; the others are 4 px larger and smaller.
    static std::int32_t flashRadius(std::int32_t frame);

  private:
    bool validIndex(std::int32_t i) const { return i >= 0 && i < keyCount(); }
    std::int32_t columnWidth() const { return (width_ - 10) / 4; }

    std::vector<PictureKey> keys_;
    std::vector<CheckedKey> checked_;
    std::optional<KeyPoint> buttonSize_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t active_ = -1;
    bool pressed_ = false;
    bool editMode_ = false;
    bool showRushing_ = true;
    bool flashRunning_ = false;
    bool inTick_ = false;
    std::int32_t flashFrame_ = 0;
    KeyPoint downPoint_;
    KeyPoint dragOrigin_;
};

} // namespace ir::library
