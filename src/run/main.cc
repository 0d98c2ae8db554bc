// placeholder entry point until the real platform backends exist
int main() { return 0; }
