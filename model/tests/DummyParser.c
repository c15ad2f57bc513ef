/* A parser library for the tests of the parser look-up; its export is never called. */
int tarnel_dummy_parser_version(void)
{
    return 1;
}
