// adscreen: the advertisement screen. Painting comes with its own work;
// until then the program ends at once with exit code 0.
int main() {
  return 0;
}
