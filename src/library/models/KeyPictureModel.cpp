/*
 * Holds keys_ as the laid-out keys and checked_ as the confirmed-key list matched by name. It also
 * keeps flags for the active, pressed and edit state, plus the flash frame counter. Mouse handlers
 * go through hitTest and setActive, and clearing the keys or changing edit mode stops the flash.
 * Grid positions and snapping derive from columnWidth(), so setSize must come first for the layout
 * to follow the control.
 */
#include "library/models/KeyPictureModel.h"

#include <algorithm>

namespace ir::library {

void KeyPictureModel::setSize(std::int32_t width, std::int32_t height) {
    width_ = width;
    height_ = height;
}

void KeyPictureModel::clearKeys() {
    stopFlash();
    keys_.clear();
    active_ = -1;
}

void KeyPictureModel::addKey(KeyPoint position, std::string_view name, std::int32_t keyId) {
    PictureKey& key = keys_.emplace_back();
    key.x = position.x;
    key.y = position.y;
    key.name = name;
    key.keyId = keyId;
}

KeyPoint KeyPictureModel::keyPosition(std::int32_t i) const {
    // With width 410 the column is 100 px wide. Key 5 sits in column 1, row 1, at x = 100 + 50 + 5
    // = 155 and y = 38 + 37 = 75.
    const std::int32_t c = columnWidth();
    return {c * (i % 4) + c / 2 + 5, kRowHeight * (i / 4) + kTopRowCentre};
}

std::int32_t KeyPictureModel::fitHeight() const {
    // Rows round up: five keys make two rows, so the height is 18 + 76 + 19 = 113.
    const std::int32_t rows = (keyCount() + 3) / 4;
    return 18 + kRowHeight * rows + 19;
}

void KeyPictureModel::setActive(std::int32_t i) {
    if (i == active_) return;
    // Indexes past the last key become -1. Negative values are kept as given and count as no
    // active key.
    active_ = i >= keyCount() ? -1 : i;
}

bool KeyPictureModel::setPressed(bool value) {
    if (value == pressed_) return false;
    pressed_ = value;
    return !editMode_;
}

bool KeyPictureModel::setEditMode(bool value) {
    if (value == editMode_) return false;
    stopFlash();
    editMode_ = value;
    return true;
}

bool KeyPictureModel::keyChecked(std::int32_t i) const {
    return validIndex(i) && key(i).checked;
}

bool KeyPictureModel::setKeyChecked(std::int32_t i, bool value) {
    if (!validIndex(i) || keys_[static_cast<std::size_t>(i)].checked == value) return false;
    keys_[static_cast<std::size_t>(i)].checked = value;
    return true;
}

SearchKeyCode KeyPictureModel::keyCode(std::int32_t i) const {
    return validIndex(i) ? key(i).code : SearchKeyCode{};
}

void KeyPictureModel::setKeyCode(std::int32_t i, const SearchKeyCode& code) {
    if (validIndex(i)) keys_[static_cast<std::size_t>(i)].code = code;
}

std::string KeyPictureModel::keyName(std::int32_t i) const {
    return validIndex(i) ? key(i).name : std::string();
}

std::int32_t KeyPictureModel::keyId(std::int32_t i) const {
    return validIndex(i) ? key(i).keyId : 0;
}

std::string KeyPictureModel::activeKeyName() const {
    return keyName(active_);
}

std::int32_t KeyPictureModel::indexOfKeyName(std::string_view name) const {
    for (std::int32_t i = 0; i < keyCount(); ++i)
        if (sameKeyName(key(i).name, name)) return i;
    return -1;
}

void KeyPictureModel::clearKeyCodes() {
    for (PictureKey& key : keys_)
        key.code.libIndex = -1;
}

void KeyPictureModel::checkActiveKey() {
    if (!hasActive()) return;
    const PictureKey& k = key(active_);
    const bool listed = std::any_of(checked_.begin(), checked_.end(),
                                    [&](const CheckedKey& c) { return sameKeyName(c.name, k.name); });
    // The key's name, KeyID and current code are stored as a snapshot. A name already listed, case
    // ignored, is not added twice.
    if (!listed) checked_.push_back({k.name, k.keyId, k.code});
}

void KeyPictureModel::uncheckActiveKey() {
    if (!hasActive()) return;
    const std::string name = key(active_).name;
    const auto it = std::find_if(checked_.begin(), checked_.end(),
                                 [&](const CheckedKey& c) { return sameKeyName(c.name, name); });
    if (it != checked_.end()) checked_.erase(it);
}

bool KeyPictureModel::isKeyInCheckedList(const PictureKey& k) const {
    // Only the first paramCount parameters, clamped to 0 .. kSearchKeyParams, are compared, and
    // the count comes from the key, not from the list entry.
    const std::int32_t n = std::clamp<std::int32_t>(k.code.paramCount, 0, kSearchKeyParams);
    return std::any_of(checked_.begin(), checked_.end(), [&](const CheckedKey& c) {
        return sameKeyName(c.name, k.name) && c.code.libIndex == k.code.libIndex &&
               std::equal(k.code.params.begin(), k.code.params.begin() + n, c.code.params.begin());
    });
}

void KeyPictureModel::updateCheckedFlags() {
    for (PictureKey& k : keys_)
        k.checked = isKeyInCheckedList(k);
}

void KeyPictureModel::clearChecked() {
    checked_.clear();
    for (PictureKey& k : keys_)
        k.checked = false;
}

KeyRect KeyPictureModel::keyRect(std::int32_t i) const {
    const PictureKey& k = key(i);
    if (buttonSize_) {
        const std::int32_t left = k.x - buttonSize_->x / 2;
        const std::int32_t top = k.y - buttonSize_->y / 2;
        return {left, top, left + buttonSize_->x, top + buttonSize_->y};
    }
    // A key at (155, 75) without a button size spans 121 .. 189 across and 46 .. 104 down.
    return {k.x - kPlainKeyWidth / 2, k.y - kPlainKeyHeight / 2, k.x + kPlainKeyWidth / 2,
            k.y + kPlainKeyHeight / 2};
}

std::int32_t KeyPictureModel::hitTest(KeyPoint point) const {
    for (std::int32_t i = 0; i < keyCount(); ++i) {
        const KeyRect r = keyRect(i);
        // Edges count as inside, and among overlapping keys the lower index wins.
        if (r.left <= point.x && point.x <= r.right && r.top <= point.y && point.y <= r.bottom) return i;
    }
    return -1;
}

KeyPoint KeyPictureModel::drawOffset(std::int32_t i) const {
    const bool sunk = buttonSize_ && pressed_ && i == active_ && showRushing_ && key(i).code.hasCode();
    return sunk ? KeyPoint{2, 2} : KeyPoint{0, 0};
}

KeyPictureModel::Press KeyPictureModel::mouseDown(KeyPoint point) {
    downPoint_ = point;
    const std::int32_t hit = hitTest(point);
    if (hit < 0) return {};
    setActive(hit);
    setPressed(true);
    const bool flash = key(hit).code.hasCode();
    if (flash) startFlash();
    // flash is reported only when the key has a code and the counter is running afterwards.
    // startFlash does not start it while rushing is switched off.
    return {hit, flash && flashRunning_};
}

void KeyPictureModel::editMouseDown(KeyPoint point) {
    downPoint_ = point;
    setActive(hitTest(point));
    if (hasActive()) dragOrigin_ = {key(active_).x, key(active_).y};
}

std::optional<KeyPoint> KeyPictureModel::drag(KeyPoint point, bool free) {
    if (!editMode_ || !hasActive()) return std::nullopt;
    // The key moves by the mouse's offset from the press point, kept inside 0 .. width and 0 ..
    // height, with a negative size counting as 0.
    KeyPoint moved{std::clamp(dragOrigin_.x + (point.x - downPoint_.x), 0, std::max(width_, 0)),
                   std::clamp(dragOrigin_.y + (point.y - downPoint_.y), 0, std::max(height_, 0))};
    if (!free) moved = snapToGrid(moved);
    PictureKey& k = keys_[static_cast<std::size_t>(active_)];
    k.x = moved.x;
    k.y = moved.y;
    return moved;
}

KeyPoint KeyPictureModel::snapToGrid(KeyPoint point) const {
    const std::int32_t c = columnWidth();
    for (std::int32_t i = 0; i < 4; ++i) {
        const std::int32_t x = c * i + c / 2 + 5;
        // With a 100 px column the centres are 55, 155, 255 and 355: x 160 snaps to 155, while x
        // 162 stays. The scan stops at the first centre past the point.
        if (std::abs(x - point.x) < 6) {
            point.x = x;
            break;
        }
        if (x > point.x) break;
    }
    // Rows 0 .. 36 are tried, with centres 37, 75, 113 and so on, and the same 5 px reach.
    for (std::int32_t j = 0; j <= 36; ++j) {
        const std::int32_t y = kRowHeight * j + kTopRowCentre;
        if (std::abs(y - point.y) < 6) {
            point.y = y;
            break;
        }
        if (y > point.y) break;
    }
    return point;
}

void KeyPictureModel::startFlash() {
    if (!showRushing_ || keys_.empty() || !hasActive()) return;
    flashFrame_ = 0;
    flashRunning_ = true;
}

void KeyPictureModel::restartFlash() {
    if (active_ >= 0 && !keys_.empty()) startFlash();
}

void KeyPictureModel::stopFlash() {
    flashRunning_ = false;
    flashFrame_ = 0;
}

KeyPictureModel::FlashStep KeyPictureModel::flashTick() {
    // inTick_ keeps a tick that starts while another is in progress from counting twice.
    if (!flashRunning_ || inTick_ || editMode_) return FlashStep::None;
    inTick_ = true;
    FlashStep step = FlashStep::None;
    // Counting from 0, ticks one to six return Frame with the counter at 1 .. 6, and the seventh
    // returns Plain. A tick with no active key returns None and keeps the counter running.
    if ((hasActive() && !key(active_).code.hasCode()) || flashFrame_ > kLastFlashFrame) {
        stopFlash();
        step = FlashStep::Plain;
    } else if (hasActive()) {
        ++flashFrame_;
        step = FlashStep::Frame;
    }
    inTick_ = false;
    return step;
}

std::int32_t KeyPictureModel::flashRadius(std::int32_t frame) {
    // Frame 0 gives 2, and frame 3 gives 12.
    return frame == 0 ? 2 : 4 * frame;
}

} // namespace ir::library
