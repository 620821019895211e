#pragma once

// A fault that lasts for a number of occasions: positive counts down, negative never ends.
class SimCountdown
{
public:
    // True when the fault applies this time; uses one occasion up.
    static bool take(int &count)
    {
        if (count == 0)
            return false;
        if (count > 0)
            --count;
        return true;
    }
};
