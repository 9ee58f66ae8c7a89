// Laid out as the style file says.
int WellLaid(int x) {
    return x + 1;
}
