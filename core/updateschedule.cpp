#include "core/updateschedule.h"

bool isUpdateCheckDue(int autoUpdateMode, const QDate &lastCheck, const QDate &today) {
    int days = 0;
    switch (autoUpdateMode) {
    case 1:
        return true;
    case 2:
        days = 7;
        break;
    case 3:
        days = 30;
        break;
    case 4:
        days = 90;
        break;
    default:
        return false;
    }
    return !lastCheck.isValid() || lastCheck.daysTo(today) >= days;
}
