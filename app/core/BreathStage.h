#pragma once

// What a breath needs of the floating panel that shows it.
class BreathStage {
public:
    virtual ~BreathStage() = default;
    // Shows the panel at its height and brings it forward as the active window.
    virtual void present() = 0;
    // Hides the panel if it exists, without closing it.
    virtual void hide() = 0;
};
