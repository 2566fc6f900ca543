@interface A
- (void) f { [NSString stringWithFormat: _(@"%@ and %d"), x, 3]; }
// trailing comment