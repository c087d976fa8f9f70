#pragma once
#include <QWidget>

#include <initializer_list>
#include <vector>

// Display updates stay off while a pass writes many cells, whatever way the pass ends. Null widgets are
// skipped.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            if (w) {
                w->setUpdatesEnabled(false);
                widgets_.push_back(w);
            }
    }
    ~UpdatesSuspended() {
        for (QWidget* w : widgets_)
            w->setUpdatesEnabled(true);
    }
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    std::vector<QWidget*> widgets_;
};
