/*
 * Keeps each control's tab number as a dynamic Qt property and reads it back, giving -1 when the
 * control has none. ApplyTabOrder then turns the numbers of a parent's direct children into Qt's
 * focus chain.
 */
#include "Controls.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {
constexpr const char* kTabOrderProperty = "TabOrder";
}

void SetBounds(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(left, top, width, height);
}

void SetTabOrder(QWidget* control, int order)
{
    control->setProperty(kTabOrderProperty, order);
}

int TabOrder(const QWidget* control)
{
    const QVariant order = control->property(kTabOrderProperty);
    // A control never given a number has no property, so it reads -1, and ApplyTabOrder leaves it
    // out.
    return order.isValid() ? order.toInt() : -1;
}

void ApplyTabOrder(QWidget* parent)
{
    std::vector<QWidget*> controls;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (TabOrder(child) >= 0)
            controls.push_back(child);
    // The stable sort keeps equal numbers in child order: numbers 2, 0, 2 chain as 0, then the two
    // 2s as findChildren listed them.
    std::stable_sort(controls.begin(), controls.end(),
                     [](QWidget* a, QWidget* b) { return TabOrder(a) < TabOrder(b); });
    // Each call puts controls[i] right after controls[i-1], so n sorted controls need n-1 links.
    for (std::size_t i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}
