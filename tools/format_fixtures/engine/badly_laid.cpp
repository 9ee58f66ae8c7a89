// Two statements on one line and a missing space.
int BadlyLaid(int x){ int y = x; return y; }
