/* A library with nothing in it but the file-version stamp the build adds. */
int korvane_stamped_fixture(void) { return 0; }
