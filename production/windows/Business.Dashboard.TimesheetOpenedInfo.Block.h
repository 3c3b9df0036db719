#pragma once

#include <QByteArray>
#include <QString>

class TTimesheetOpenedDto;

// What the card of one running timesheet shows, prepared once when the list loads; the open-operations
// block paints it. The employee's picture is kept as stored (one copy per distinct picture for the whole
// list), and the times as seconds, formatted when the card is painted.
struct TDashboardTimesheetOpenedCard
{
    QString ProdOrd;              // the item's qualified code, " - " and the order's title
    QString ProdOrdItemOperation; // "<item>, Operação: <sequence>"
    QString JobResource;          // "<job resource>, <employee's shortened name>"
    QByteArray Avatar;            // the employee's picture; empty or not a picture: the empty-employee one
    // A running setup or production: the fourth row, the expected time with setup (-1: more than can be
    // computed) and the time so far.
    bool HasTimes = false;
    int ExpectedTimeInSeconds = 0;
    int RegisteredTimeInSeconds = 0;
};

// The card of one running timesheet: the employee's picture (round under the skin's mask, or the
// empty-employee picture without a mask), then the order item, the item and its operation, and the job
// resource with the employee's shortened name (dimmed).
class TDashboardTimesheetOpenedInfoBlock
{
public:
    TDashboardTimesheetOpenedInfoBlock() = delete;

    // The picture's side and the width of its column; the texts start 16 px after the column.
    static constexpr int AvatarSize = 50;
    static constexpr int AvatarColumnWidth = 54;
    static constexpr int TextIndent = AvatarColumnWidth + 16;
    // The height of a card without the row of times.
    static constexpr int CardHeight = 62;

    // The three lines and the picture of a running timesheet's card.
    static void Fill(TDashboardTimesheetOpenedCard& ACard, const TTimesheetOpenedDto& AInfo);
};
