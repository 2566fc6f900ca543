@interface A
- (void) f {
  [NSString stringWithFormat: _(@"%@ of %d"), x, 3];
  NSLog(_(@"%d left"));
  _(@"plain");
}
