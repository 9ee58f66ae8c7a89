// Tests are not product files and stay unchecked.
int Unchecked(int x){ return x; }
