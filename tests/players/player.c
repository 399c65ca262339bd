/* Stands in for a media player program: only its version resource is read. */
int main(void) {
    return 0;
}
